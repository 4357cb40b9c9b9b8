; Test payload: a boot sector (or the first sector of anything the loader
; boots) that reports what it was given and stops.
;
; It prints one line to the QEMU debug console (port 0xE9):
;   PAYLOAD id=XXXXXXXX cs=XXXX ip=XXXX ax=XXXX bx=XXXX cx=XXXX dx=XXXX si=XXXX
;   di=XXXX bp=XXXX sp=XXXX ds=XXXX es=XXXX ss=XXXX fl=XXXX eh=XXXX
; (all on one line; eh is the upper half of EAX) with the registers as they were at its first instruction,
; then halts with interrupts off, so that the test can read memory through
; QMP. The code runs at any address: it finds itself with a call.
;
; Layout (so that it can be put into a partition boot sector while the boot
; sector's parameter block at 0x03..0x5A stays as it is):
;   0x000  E9: near jump to the code at 0x100
;   0x003  untouched (the BPB of a boot sector, or zeros)
;   0x100  the code
;   0x1B0  8 characters: the payload's id, set by the test
;   0x1BE  untouched (a partition table, or zeros)
;   0x1FE  0x55 0xAA

        bits 16
        cpu 386
        org 0

CODE_OFFSET     equ 0x100
ID_OFFSET       equ 0x1B0
ID_CHARS        equ 8
DEBUG_PORT      equ 0xE9
REGISTERS       equ 15

        jmp near main
        times CODE_OFFSET - ($ - $$) db 0
main:
        push eax                        ; the upper half of EAX stays on the stack (eh) ...
        pop ax                          ; ... and AX is as it was; no flag changes
        pushf
        push ss
        push es
        push ds
        push sp                         ; SP after 5 pushes
        push bp
        push di
        push si
        push dx
        push cx
        push bx
        push ax
        mov bp, sp
        add word [ss:bp + 14], 10       ; SP as it was at entry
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
        mov ch, 4
.digit:
        rol dx, 4
        mov al, dl
        and al, 0x0F
        add al, '0'
        cmp al, '9'
        jbe .put
        add al, 7
.put:
        out DEBUG_PORT, al
        dec ch
        jnz .digit
        add bp, 2
        loop .register
        mov al, 10
        out DEBUG_PORT, al
.halt:
        cli
        hlt
        jmp .halt

text_head:      db "PAYLOAD id=", 0
names:          db "csipaxbxcxdxsidibpspdsesssfleh"
        times ID_OFFSET - ($ - $$) db 0     ; fails to assemble if the code outgrows its room
        db "PAYLOAD_"
        times 0x1FE - ($ - $$) db 0
        db 0x55, 0xAA
