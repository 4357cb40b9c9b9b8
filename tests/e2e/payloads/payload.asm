; Test payload: a boot sector (or the first sector of anything the loader
; boots) that reports what it was given and stops.
;
; It prints one line to the QEMU debug console (port 0xE9):
;   PAYLOAD id=XXXXXXXX cs=XXXX ip=XXXX di=XXXX si=XXXX bp=XXXX sp=XXXX bx=XXXX
;   dx=XXXX cx=XXXX ax=XXXX ds=XXXX es=XXXX ss=XXXX fl=XXXX eh=XXXX
; (all on one line, in the order PUSHA leaves them; eh is the upper half of
; EAX) with the registers as they were at its first instruction,
; then halts with interrupts off, so that the test can read memory through
; QMP. The code runs at any address: it finds itself with a call. The line
; is put together at 0000:0500 (below the stack the loader hands over with).
; For a machine without the debug console, a nonzero byte at 0x1A4 names a
; sector of drive 0x80's first track that gets the line as well (INT 13h 03h,
; cylinder 0, head 0: the same sector under every geometry).
;
; Assembled with DRIVE_PROBE defined, it first (registers and flags kept, so
; before main takes them) reads sector 0 of drives 0x80 and 0x81 and leaves at 0000:0700, for each drive, the low
; word of its disk signature (offset 0x1B8) and a word that is 0 when the
; read succeeded. That variant is a whole sector: its probe lives where the
; BPB would be, from 0x05A on.
;
; Layout (so that it can be put into a partition boot sector while the boot
; sector's parameter block at 0x03..0x5A stays as it is):
;   0x000  E9: near jump to the code at 0x100
;   0x003  untouched (the BPB of a boot sector, or zeros)
;   0x100  the code
;   0x1A4  the report sector (0: none), set by the test
;   0x1A5  "PAYLOAD id="
;   0x1B0  8 characters: the payload's id, set by the test
;   0x1BE  untouched (a partition table, or zeros)
;   0x1FE  0x55 0xAA

        bits 16
        cpu 386
        org 0

CODE_OFFSET     equ 0x100
ID_OFFSET       equ 0x1B0
ID_CHARS        equ 8
HEAD_CHARS      equ 11                  ; "PAYLOAD id="
REPORT_SECTOR   equ ID_OFFSET - HEAD_CHARS - 1
REPORT_LINE     equ 0x0500              ; 0000:0500: the line is put together here
DEBUG_PORT      equ 0xE9
REGISTERS       equ 15

%ifdef DRIVE_PROBE
        jmp near probe_first
%else
        jmp near main
%endif
%ifdef DRIVE_PROBE
BPB_END         equ 0x5A                ; what a loader may patch (hidden sectors at 0x1C) ends here
PROBE_RESULTS   equ 0x0700              ; signature word, status word; per drive
PROBE_SEGMENT   equ 0x5000              ; the sectors read go to 5000:0000
DISK_SIGNATURE  equ 0x1B8
FIRST_DRIVE     equ 0x80
PROBED_DRIVES   equ 2
        times BPB_END - ($ - $$) db 0

probe_first:
        call probe_drives
        jmp near main

; probe_drives: reads sector 0 of each probed drive (cylinder 0, head 0,
; sector 1) and leaves its signature word and the read's status there.
; Clobbers: nothing, flags included.
probe_drives:
        pushf
        pusha
        push es
        sti                             ; (the disk services may wait for interrupts)
        mov dl, FIRST_DRIVE
        mov di, PROBE_RESULTS
.drive:
        push dx
        push di
        mov ax, PROBE_SEGMENT
        mov es, ax
        xor bx, bx
        mov word [es:DISK_SIGNATURE], 0
        mov ax, 0x0201
        mov cx, 0x0001
        mov dh, 0
        int 0x13
        sbb cx, cx                      ; CX = 0 after a good read, else FFFF
        mov ax, PROBE_SEGMENT
        mov es, ax
        mov ax, [es:DISK_SIGNATURE]
        pop di
        pop dx
        push word 0
        pop es
        stosw                           ; the signature word ...
        xchg ax, cx
        stosw                           ; ... and the status
        inc dl
        cmp dl, FIRST_DRIVE + PROBED_DRIVES
        jb .drive
        pop es
        popa
        popf
        ret
%endif
        times CODE_OFFSET - ($ - $$) db 0
main:
        push eax                        ; the upper half of EAX stays on the stack (eh) ...
        pop ax                          ; ... and AX is as it was; no flag changes
        pushf
        push ss
        push es
        push ds
        pusha                           ; di si bp sp bx dx cx ax, SP after 5 pushes
        mov bp, sp
        add word [ss:bp + 6], 10        ; SP as it was at entry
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

        push word 0                     ; ES:DI = where the line is put together
        pop es
        mov di, REPORT_LINE
        lea si, [bx + text_head]        ; "PAYLOAD id=" and the id follow each other
        mov cx, HEAD_CHARS + ID_CHARS
        rep movsb
        lea si, [bx + names]
        mov cl, REGISTERS
.register:
        mov al, ' '
        stosb
        movsw                           ; the register's name
        mov al, '='
        stosb
        mov dx, [ss:bp]
        mov ch, 4
.digit:
        rol dx, 4
        mov al, dl
        and al, 0x0F                    ; the hex digit of AL: 0..9 to '0'..'9',
        add al, 0x90                    ; 10..15 to 'A'..'F' (through the
        daa                             ; decimal adjustment's carries)
        adc al, 0x40
        daa
        stosb
        dec ch
        jnz .digit
        add bp, 2
        loop .register
        mov al, 10
        stosb

        push es                         ; the line to the debug console
        pop ds
        mov si, REPORT_LINE
.print:
        lodsb
        out DEBUG_PORT, al
        cmp al, 10
        jne .print

        movzx cx, byte [cs:bx + REPORT_SECTOR]  ; and to the disk when asked to
        jcxz .halt
        mov ax, 0x0301                  ; cylinder 0, head 0, sector CL of drive 0x80
        mov bx, REPORT_LINE
        mov dx, 0x0080
        int 0x13
        mov ax, 0x0201                  ; a read after the write: an emulator that buffers
        mov cl, 1                       ; its image file writes it out (sector 1 over the line)
        int 0x13
.halt:
        cli
        hlt
        jmp .halt

names:          db "csipdisibpspbxdxcxaxdsesssfleh"
        times REPORT_SECTOR - ($ - $$) db 0   ; fails to assemble if the code outgrows its room
        db 0                            ; set by the test: the sector that gets the line too
text_head:      db "PAYLOAD id="
%if $ - $$ != ID_OFFSET
%error the id must follow "PAYLOAD id="
%endif
        db "PAYLOAD_"
        times 0x1FE - ($ - $$) db 0
        db 0x55, 0xAA
