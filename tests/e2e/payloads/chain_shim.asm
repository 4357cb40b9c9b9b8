; Test boot sector for a floppy image: starts the loader on drive 0x80 the way
; another program would, with a resident INT 13h hook that can change what the
; loader sees of the BIOS.
;
; Options (bytes set by the test):
;   0x1FC flags
;     bit 0  no extended services: INT 13h 41h..43h for drive 0x80 fail, and
;            CHS requests (02h, 03h) are served with a geometry of 255 heads
;            and 63 sectors per track, whatever the BIOS's own geometry is
;     bit 1  chain-load a file: floppy sectors 1..count go to 0000:7C00
;            (otherwise sector 0 of drive 0x80 goes there)
;     bit 2  report every INT 13h call for drive 0x80 on port 0xE9:
;            "i13=XXXX @XXXXXXXX>SSSSOOOO" (AX; for 42h/43h only the LBA
;            and the buffer's segment and offset)
;   0x1FD count of floppy sectors for bit 1
;
; Before the jump to 0000:7C00 (DL = 0x80) it prints "SHIM GO" and a line
; feed on port 0xE9; a failed read halts without it. The hook
; lives in 1 KiB taken from the top of conventional memory (0000:0413).

        bits 16
        cpu 386
        org 0

OPTIONS         equ 0x1FC
COUNT           equ 0x1FD
OPT_NO_EXT      equ 1
OPT_LOAD_FILE   equ 2
OPT_LOG         equ 4
DEBUG_PORT      equ 0xE9
DRIVE           equ 0x80
HEADS           equ 255
SECTORS         equ 63
FLOPPY_SECTORS  equ 18                  ; 1.44 MB: 18 sectors, 2 heads
HOOK_STACK_TOP  equ 0x400               ; the resident block is 1 KiB

; Variables of the resident copy, after its 512 bytes of code.
old13           equ 0x200               ; dd: the BIOS's INT 13h
caller_ss       equ 0x204               ; dw
caller_sp       equ 0x206               ; dw
return_to       equ 0x208               ; dw
result_cf       equ 0x20A               ; db
result_ah       equ 0x20B               ; db

start:
        jmp 0x07C0:.go                  ; offsets from 0 from here on
.go:
        cli
        xor ax, ax
        mov ss, ax
        mov sp, 0x7C00
        sti
        cld
        mov ds, ax
        dec word [0x413]                ; 1 KiB for the resident copy
        mov ax, [0x413]
        shl ax, 6
        mov es, ax
        push cs
        pop ds
        xor si, si
        xor di, di
        mov cx, 256
        rep movsw
        push es
        push word resident
        retf

resident:
        push cs
        pop ds
        xor ax, ax
        mov es, ax
        mov eax, [es:0x13 * 4]
        mov [old13], eax
        cli
        mov word [es:0x13 * 4], hook
        mov [es:0x13 * 4 + 2], cs
        sti

        mov bx, 0x7C00
        test byte [OPTIONS], OPT_LOAD_FILE
        jz .sector0
        mov si, 1                       ; floppy LBA
.floppy:
        mov ax, si
        xor dx, dx
        mov cx, FLOPPY_SECTORS
        div cx                          ; AX = track, DX = sector - 1
        inc dx
        mov cl, dl
        mov dh, al
        and dh, 1                       ; head
        shr ax, 1
        mov ch, al                      ; cylinder
        mov dl, 0
        mov ax, 0x0201
        int 0x13
        jc .fail
        add bx, 512
        inc si
        mov ax, si
        cmp al, [COUNT]
        jbe .floppy
        jmp .boot
.sector0:
        mov ax, 0x0201
        mov cx, 1
        mov dx, DRIVE
        int 0x13
        jc .fail
.boot:
        mov si, text_go
        call print
        xor ax, ax                      ; (ES is still 0)
        mov ds, ax
        mov dl, DRIVE
        jmp 0:0x7C00
.fail:
        cli
        hlt

; print: NUL-terminated text at CS:SI to the debug port.
print:
        mov al, [cs:si]
        inc si
        test al, al
        jz .done
        out DEBUG_PORT, al
        jmp print
.done:
        ret

; --- the resident INT 13h hook -------------------------------------------------------
; Works on a stack of its own at the top of the resident block, so that it
; adds nothing to the depth of the caller's (possibly small) stack.
hook:
        cmp dl, DRIVE
        jne .chain
        mov [cs:caller_ss], ss
        mov [cs:caller_sp], sp
        push cs
        pop ss
        mov sp, HOOK_STACK_TOP
        test byte [cs:OPTIONS], OPT_LOG
        jz .logged
        call log_call
.logged:
        test byte [cs:OPTIONS], OPT_NO_EXT
        jz .pass_on
        cmp ah, 0x41
        jb .not_ext
        cmp ah, 0x43
        jbe .no_ext
.not_ext:
        cmp ah, 0x02
        je .chs
        cmp ah, 0x03
        je .chs
.pass_on:
        call caller_stack
.chain:
        jmp far [cs:old13]
.no_ext:
        mov ah, 0x01
        stc
        jmp short .return

.chs:                                   ; CHS with 255/63 -> one extended call
        push ds
        push edi
        push esi
        push eax
        movzx edi, ch                   ; EDI = cylinder
        movzx esi, cl
        shr si, 6
        shl si, 8
        or di, si
        imul edi, edi, HEADS
        movzx esi, dh
        add edi, esi
        imul edi, edi, SECTORS
        movzx esi, cl
        and si, 0x3F
        dec si
        add edi, esi                    ; EDI = LBA
        push dword 0
        push edi
        push es
        push bx
        movzx si, al
        push si
        push word 0x0010
        mov si, sp
        push ss
        pop ds
        add ah, 0x40
        mov al, 0
        pushf
        call far [cs:old13]
        setc [cs:result_cf]
        mov [cs:result_ah], ah
        add sp, 16
        pop eax
        pop esi
        pop edi
        pop ds
        mov ah, [cs:result_ah]
        shr byte [cs:result_cf], 1      ; CF = the BIOS's
.return:
        call caller_stack
        sti
        retf 2

; caller_stack: back to the caller's stack (keeps the flags).
caller_stack:
        pop word [cs:return_to]
        mov ss, [cs:caller_ss]
        mov sp, [cs:caller_sp]
        jmp [cs:return_to]

; log_call: one line about the call in AX (and the packet at DS:SI for
; 42h/43h).  Clobbers: nothing.
log_call:
        pushad
        push ds
        mov bp, ds                      ; the caller's packet segment
        push cs
        pop ds
        mov bx, si                      ; and offset
        mov dx, ax                      ; DH = function
        mov si, text_call
        push ax
        call print
        pop ax
        call hex_word
        cmp dh, 0x42
        jb .end
        cmp dh, 0x43
        ja .end
        mov al, ' '
        out DEBUG_PORT, al
        mov al, '@'
        out DEBUG_PORT, al
        mov ds, bp
        mov eax, [bx + 8]
        push ax
        shr eax, 16
        call hex_word
        pop ax
        call hex_word
        mov al, '>'
        out DEBUG_PORT, al
        mov ax, [bx + 6]                ; the buffer: segment, offset
        call hex_word
        mov ax, [bx + 4]
        call hex_word
.end:
        mov al, 10
        out DEBUG_PORT, al
        pop ds
        popad
        ret

; hex_word: AX as four hex digits to the debug port.  Clobbers: AX (kept), CX.
hex_word:
        push ax
        mov cx, 4
.digit:
        rol ax, 4
        push ax
        and al, 0x0F
        add al, '0'
        cmp al, '9'
        jbe .put
        add al, 7
.put:
        out DEBUG_PORT, al
        pop ax
        loop .digit
        pop ax
        ret

text_go:        db "SHIM GO", 10, 0
text_call:      db "i13=", 0

        times OPTIONS - ($ - $$) db 0   ; fails to assemble if the code outgrows its room
        db 0, 0
        times 0x1FE - ($ - $$) db 0
        db 0x55, 0xAA
