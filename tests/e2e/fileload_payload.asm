; Test payload for booting a file: a program that the boot loader loads from a
; file system and jumps to. It reports where it was loaded and whether every
; byte of the file arrived, then ends the emulator.
;
; File layout (offsets in the file; fileload_payload.py builds the file from
; this first sector, a body and a trailer):
;   0x000  short jump to the code at 0x020
;   0x002  "TLPL"
;   0x006  file length in bytes (dword)
;   0x00A  tag, 8 ASCII characters, printed in the report
;   0x01C  left free: the loader stores the hidden-sectors value here (type 0)
;   0x020  code (this file)
;   0x1BE  left free: the loader copies the partition table here (types 1, 2)
;   0x200  body, up to the trailer
;   len-8  checksum: A (dword) = sum of the checked bytes, B (dword) = sum of
;          the running values of A, over 0x020..0x1BD and 0x200..len-9, in order
;
; Report on the debug console (port 0xE9), one line:
;   "TOLVIN-PAYLOAD <tag> at <linear load address, 8 hex digits> OK"   or "... BAD"
; then exit through isa-debug-exit (port 0xF4): value 0x10 for OK, 0x11 for BAD.

        bits 16
        cpu 386
        org 0

DEBUG_PORT      equ 0xE9
EXIT_PORT       equ 0xF4
EXIT_OK         equ 0x10
EXIT_BAD        equ 0x11
TRAILER_BYTES   equ 8
CODE_START      equ 0x20
CODE_END        equ 0x1BE
BODY_START      equ 0x200

start:
        jmp short main
magic:  db 'TLPL'
length: dd 0
tag:    db '????????'
base:   dd 0                            ; linear load address, found at run time
        times 0x1C - ($ - $$) db 0
hidden: dd 0                            ; the loader's hidden-sectors patch lands here

        times CODE_START - ($ - $$) db 0
main:
        cli
        cld
        call .here                      ; find our own offset: the loader may
.here:  pop bx                          ; start us at 0000:7C00, 2000:0000 or 4000:0100
        sub bx, .here
        shr bx, 4                       ; load offsets are multiples of 16
        mov ax, cs
        add ax, bx
        push ax
        push word .normalised
        retf                            ; continue at (segment):offset from org 0
.normalised:
        mov ds, ax
        movzx eax, ax
        shl eax, 4
        mov [base], eax

        mov si, banner
        call print
        mov si, tag
        mov cx, 8
.tag:   lodsb
        call putc
        loop .tag
        mov si, at_text
        call print
        mov eax, [base]
        call print_hex32

        ; checksum over the two checked ranges, in file order
        xor eax, eax                    ; A
        xor edx, edx                    ; B
        mov esi, [base]
        add esi, CODE_START
        mov ecx, CODE_END - CODE_START
        call sum_range
        mov ecx, [length]
        sub ecx, BODY_START + TRAILER_BYTES
        jb .bad                         ; too short to carry a body
        mov esi, [base]
        add esi, BODY_START
        call sum_range
        ; esi now points at the trailer
        push eax
        call read_dword
        pop eax
        cmp eax, ebx
        jne .bad
        call read_dword
        cmp edx, ebx
        jne .bad
        mov si, ok_text
        call print
        mov al, EXIT_OK
        jmp finish
.bad:
        mov si, bad_text
        call print
        mov al, EXIT_BAD
finish:
        out EXIT_PORT, al
.halt:  hlt
        jmp .halt

; sum_range: adds ECX bytes from linear address ESI into A (EAX) and B (EDX).
; Out: ESI advanced past the range. Clobbers: EBX, ECX, EBP, ES.
sum_range:
        jecxz .done
.next:  mov ebx, esi
        shr ebx, 4
        mov es, bx
        mov bx, si
        and bx, 15
        movzx ebp, byte [es:bx]
        add eax, ebp
        add edx, eax
        inc esi
        dec ecx
        jnz .next
.done:  ret

; read_dword: EBX <- the dword at linear address ESI; ESI += 4. Clobbers EAX, ECX, EBP, ES.
read_dword:
        xor ebx, ebx
        mov cx, 4
.byte:  push ebx
        mov ebx, esi
        shr ebx, 4
        mov es, bx
        mov bx, si
        and bx, 15
        movzx ebp, byte [es:bx]
        pop ebx
        shl ebp, 24
        shr ebx, 8
        or ebx, ebp
        inc esi
        loop .byte
        ret

; print: NUL-terminated text at DS:SI to the debug console. Clobbers AL, SI.
print:
        lodsb
        test al, al
        jz .done
        call putc
        jmp print
.done:  ret

; putc: AL to the debug console.
putc:
        out DEBUG_PORT, al
        ret

; print_hex32: EAX as 8 upper-case hex digits. Clobbers EAX, EBX, CX.
print_hex32:
        mov ebx, eax
        mov cx, 8
.digit: rol ebx, 4
        mov al, bl
        and al, 0x0F
        add al, '0'
        cmp al, '9'
        jbe .out
        add al, 'A' - '9' - 1
.out:   call putc
        loop .digit
        ret

banner:   db 'TOLVIN-PAYLOAD ', 0
at_text:  db ' at ', 0
ok_text:  db ' OK', 10, 0
bad_text: db ' BAD', 10, 0

%if ($ - $$) > CODE_END
%error payload code runs into the partition table area
%endif
        times BODY_START - ($ - $$) db 0
