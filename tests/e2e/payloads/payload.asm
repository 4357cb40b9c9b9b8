; Test payload: a boot sector (or the first sector of anything the loader
; boots) that reports what it was given and stops.
;
; It prints one line to the QEMU debug console (port 0xE9):
;   PAYLOAD id=XXXXXXXX cs=XXXX ip=XXXX ax=XXXX bx=XXXX cx=XXXX dx=XXXX si=XXXX
;   di=XXXX bp=XXXX sp=XXXX ds=XXXX es=XXXX ss=XXXX fl=XXXX
; (all on one line) with the registers as they were at its first instruction,
; then halts with interrupts off, so that the test can read memory through
; QMP. The code runs at any address: it finds itself with a call.
;
; Assembled with DRIVE_PROBE defined, it also reads sector 0 of drives 0x80
; and 0x81 and adds the low word of each one's disk signature (image offset
; 0x1B8) to the line: " h0=XXXX h1=XXXX" (a failed read shows "----"). That
; variant is a whole sector: its probe lives where the BPB would be.
;
; Layout (so that it can be put into a partition boot sector while the boot
; sector's parameter block at 0x03..0x5A stays as it is):
;   0x000  E9: near jump to the code at 0x100
;   0x003  untouched (the BPB of a boot sector, or zeros; the drive probe
;          from 0x05A)
;   0x100  the code
;   0x1B0  8 characters: the payload's id, set by the test
;   0x1BE  untouched (a partition table, or zeros)
;   0x1FE  0x55 0xAA

        bits 16
        cpu 386
        org 0

%include "hex_digit.inc"

CODE_OFFSET     equ 0x100
ID_OFFSET       equ 0x1B0
ID_CHARS        equ 8
DEBUG_PORT      equ 0xE9
REGISTERS       equ 14

        jmp near main
%ifdef DRIVE_PROBE
BPB_END         equ 0x5A                ; what a loader may patch (hidden sectors at 0x1C) ends here
PROBE_SEGMENT   equ 0x5000              ; the sectors read go to 5000:0000
DISK_SIGNATURE  equ 0x1B8
FIRST_DRIVE     equ 0x80
PROBED_DRIVES   equ 2

        times BPB_END - ($ - $$) db 0
; probe_drives: prints " hN=XXXX" for drives 0x80 + N, N = 0, 1.
; In: BX = where the payload starts.  Clobbers: AX, CX, DX, SI, DI, ES.
probe_drives:
        sti                             ; (the disk services may wait for interrupts)
        mov dl, FIRST_DRIVE
.drive:
        mov al, ' '
        out DEBUG_PORT, al
        mov al, 'h'
        out DEBUG_PORT, al
        mov al, dl
        sub al, FIRST_DRIVE - '0'
        out DEBUG_PORT, al
        mov al, '='
        out DEBUG_PORT, al
        push dx
        push bx
        mov ax, PROBE_SEGMENT
        mov es, ax
        xor bx, bx
        mov ax, 0x0201                  ; read one sector: cylinder 0, head 0, sector 1
        mov cx, 0x0001
        mov dh, 0
        int 0x13
        pop bx
        jc .failed
        mov dx, [es:DISK_SIGNATURE]
        call put_hex_word
        jmp .next
.failed:
        mov al, '-'
        mov cx, 4
.dash:
        out DEBUG_PORT, al
        loop .dash
.next:
        pop dx
        inc dl
        cmp dl, FIRST_DRIVE + PROBED_DRIVES
        jb .drive
        ret
%endif
        times CODE_OFFSET - ($ - $$) db 0
main:
        pushf
        push ss
        push es
        push ds
        push sp                         ; SP after 4 pushes
        push bp
        push di
        push si
        push dx
        push cx
        push bx
        push ax
        mov bp, sp
        add word [ss:bp + 14], 8        ; SP as it was at entry
        call .here
.here:
        pop bx
        sub bx, .here                   ; BX = where the payload starts (its IP at entry)
        push bx
        push cs
        mov bp, sp                      ; cs, ip, ax, bx, ... on the stack
        push cs
        pop ds
        cld

        lea si, [bx + text_head]
.head:
        lodsb
        test al, al
        jz .head_done
        out DEBUG_PORT, al
        jmp .head
.head_done:
        lea si, [bx + ID_OFFSET]
        mov cx, ID_CHARS
.id:
        lodsb
        out DEBUG_PORT, al
        loop .id

        lea si, [bx + names]
        mov cl, REGISTERS
.register:
        mov al, ' '
        out DEBUG_PORT, al
        lodsw
        out DEBUG_PORT, al
        mov al, ah
        out DEBUG_PORT, al
        mov al, '='
        out DEBUG_PORT, al
        mov dx, [ss:bp]
        call put_hex_word
        add bp, 2
        loop .register
%ifdef DRIVE_PROBE
        call probe_drives
%endif
        mov al, 10
        out DEBUG_PORT, al
.halt:
        cli
        hlt
        jmp .halt

; put_hex_word: prints DX as four hexadecimal digits.  Clobbers: AL, CH, DX.
put_hex_word:
        mov ch, 4
.digit:
        rol dx, 4
        mov al, dl
        HEX_DIGIT
        out DEBUG_PORT, al
        dec ch
        jnz .digit
        ret

text_head:      db "PAYLOAD id=", 0
names:          db "csipaxbxcxdxsidibpspdsesssfl"
        times ID_OFFSET - ($ - $$) db 0     ; fails to assemble if the code outgrows its room
        db "PAYLOAD_"
        times 0x1FE - ($ - $$) db 0
        db 0x55, 0xAA
