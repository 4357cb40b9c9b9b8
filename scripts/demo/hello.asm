; The demo's boot sector: says which system it stands for, on the screen and
; on the QEMU debug port (0xE9), then halts.
;
; It fits into a partition's boot sector without disturbing the file system:
;   0x000  EB 58 90: a short jump over the BPB, as file systems expect it
;   0x003  untouched (the BPB: up to 0x059 in a FAT32 boot sector)
;   0x05A  a near jump to the code
;   0x100  the code
;   0x1A0  the name, NUL-terminated, at most 29 characters (set by the demo)
;   0x1BE  untouched (a partition table, or zeros)
;   0x1FE  0x55 0xAA
; The code runs at any address (the loader starts a boot sector at 0000:7C00
; and a boot file where its boot type puts it): it finds itself with a call.

        bits 16
        cpu 386
        org 0

TRAMPOLINE      equ 0x5A
CODE_OFFSET     equ 0x100
NAME_OFFSET     equ 0x1A0
DEBUG_PORT      equ 0xE9

        jmp short trampoline
        nop
        times TRAMPOLINE - ($ - $$) db 0
trampoline:
        jmp near main
        times CODE_OFFSET - ($ - $$) db 0

; in: nothing; out: does not return
main:
        cli
        xor ax, ax
        mov ss, ax
        mov sp, 0x7000                  ; below any place the sector runs from
        sti
        call .here
.here:
        pop bx
        sub bx, .here                   ; BX = where the sector starts
        push cs
        pop ds
        mov ax, 0x0003                  ; text mode 3: the BIOS font back, a clear screen
        int 0x10
        lea si, [bx + greeting]
        call say
        lea si, [bx + NAME_OFFSET]
        call say
        lea si, [bx + line_end]
        call say
.halt:
        cli
        hlt
        jmp .halt

; Writes a NUL-terminated text to the screen (teletype) and the debug port.
; in: DS:SI the text; clobbers: AX, SI, BP (the BIOS may clobber it)
say:
        push bx
.next:
        lodsb
        test al, al
        jz .done
        out DEBUG_PORT, al
        mov ah, 0x0E
        mov bx, 0x0007
        int 0x10
        jmp .next
.done:
        pop bx
        ret

greeting:       db "TOLVIN demo: booted ", 0
line_end:       db 13, 10, 0

        times NAME_OFFSET - ($ - $$) db 0   ; fails to assemble if the code outgrows its room
        times 0x1BE - ($ - $$) db 0
        times 0x1FE - ($ - $$) db 0
        db 0x55, 0xAA
