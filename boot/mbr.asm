; Conventional MBR: boots the active primary partition and nothing else.
;
; Written to sector 0 of a disk by the MBR rebuild, which keeps the disk's
; own signature and partition table (bytes 0x1B8..0x1FD) and sets 0x55 0xAA.
;
; Sector layout (offset: content; run address = 0x0600 + offset):
;   0x000..0x01A  start-up: stack, segments, copy the rest to 0000:061B
;   0x01B..0x12B  table scan, boot sector read with retries, hand-over
;   0x12C         "Invalid partition table", NUL
;   0x144         "Error loading operating system", NUL
;   0x163         "Missing operating system", NUL
;   0x1B5..0x1B7  low bytes of the three messages' run addresses (high byte 0x07)
;   0x1B8..0x1FD  disk signature and partition table (zero here, the disk's own when installed)
;   0x1FE         0x55 0xAA
;
; Operation: the BIOS loads the sector to 0000:7C00 with DL = drive. The code
; moves itself to 0000:0600, finds the one active entry (status 0x80..0xFF;
; any status 0x01..0x7F, or a non-zero status after the active entry, is an
; invalid table; no active entry hands over to the BIOS with INT 18h), reads
; the partition's first sector to 0000:7C00 and jumps to it with DS:SI = the
; entry, DL = its status byte and SS:SP = 0000:7C00. A FAT32 partition whose
; boot sector cannot be read or lacks 0xAA55 is retried once from its backup
; boot sector six sectors further on.
;
; Memory: 0000:0600..07FF this code; 0000:7C00 the loaded boot sector; the
; stack grows down from 0000:7C00.

        bits 16
        cpu 386
        org 0x0600

RUN_BASE        equ 0x0600          ; where the sector runs after the copy
LOAD_ADDR       equ 0x7C00          ; where the BIOS put us and where the boot sector goes
START_LEN       equ 0x1B            ; bytes of start-up code that run at 0x7C00
TABLE           equ RUN_BASE + 0x1BE
BOOT_SIG_WORD   equ LOAD_ADDR + 0x1FE
ENTRY_COUNT     equ 4
ENTRY_SIZE      equ 16
ATTEMPTS        equ 5               ; reads per boot sector before giving up
FAT32_BACKUP    equ 6               ; backup boot sector offset on FAT32

; Partition entry fields (offsets inside one 16-byte entry).
PE_STATUS       equ 0
PE_HEAD         equ 1
PE_SECCYL       equ 2               ; sector (bits 0..5) and cylinder high bits, cylinder low byte
PE_TYPE         equ 4
PE_LBA          equ 8
RETRY_MARK      equ ENTRY_SIZE      ; the byte just after the active entry

; --- start-up, runs at 0000:7C00 ----------------------------------------------
start:
        xor ax, ax
        mov ss, ax
        mov sp, LOAD_ADDR
        sti
        push ax
        pop es
        push ax
        pop ds
        cld
        mov si, LOAD_ADDR + START_LEN
        mov di, RUN_BASE + START_LEN
        push ax                         ; far return to 0000:061B
        push di
        mov cx, 512 - START_LEN
        rep movsb
        retf
%if ($ - $$) != START_LEN
%error start-up code must end at offset 0x1A
%endif

; --- find the active entry, runs at 0000:061B --------------------------------
; SI <- the active entry. Every other entry must have status 0.
scan_table:
        mov si, TABLE
        mov bl, ENTRY_COUNT
.next:
        cmp byte [si + PE_STATUS], 0
        jl .found                       ; 0x80..0xFF: active
        jnz invalid_table               ; 0x01..0x7F: not a table
        add si, ENTRY_SIZE
        dec bl
        jnz .next
        int 0x18                        ; no active partition: next boot device
.found:
        mov di, si
.rest:                                  ; entries after the active one must be empty
        add di, ENTRY_SIZE
        dec bl
        jz load_boot_sector
        cmp byte [di + PE_STATUS], 0
        je .rest
                                        ; falls through: a second non-empty status
invalid_table:
        mov al, [ptr_invalid]
        jmp short print_and_halt

; --- read the boot sector, with the FAT32 backup as second chance ------------
; In: SI = the active entry.
load_boot_sector:
        mov byte [si + RETRY_MARK], 0
        call read_sector
        jnc .check
.failed:
        inc byte [si + RETRY_MARK]
        mov al, [si + PE_TYPE]
        sub al, 0x0B                    ; only FAT32 (0x0B, 0x0C) has a backup
        cmp al, 0x0C - 0x0B
        ja error_loading
        add byte [si + PE_SECCYL], FAT32_BACKUP
        add dword [si + PE_LBA], FAT32_BACKUP
        call read_sector
        jc error_loading
.check:
        cmp word [BOOT_SIG_WORD], 0xAA55
        je boot
        cmp byte [si + RETRY_MARK], 0
        je .failed
missing_os:
        mov al, [ptr_missing]
        jmp short print_and_halt
error_loading:
        mov al, [ptr_error]
; Prints the NUL-terminated text at 0x0700 + AL, then halts for good.
print_and_halt:
        mov ah, 0x07
        mov si, ax
.char:
        lodsb
        test al, al
        jz .halt
        mov bx, 0x0007
        mov ah, 0x0E
        int 0x10
        jmp .char
.halt:
        jmp .halt

boot:
        mov dl, [si + PE_STATUS]        ; DL = the entry's status byte (the drive); DS:SI = the entry
        mov sp, LOAD_ADDR
        jmp 0:LOAD_ADDR

; --- read_sector --------------------------------------------------------------
; Reads the first sector of the partition at SI to 0000:7C00, up to five
; attempts with a disk reset between them. Uses CHS from the entry unless
; the start LBA lies at or beyond the drive's CHS capacity, when it uses the
; extended read (failing at once if the extensions are missing).
; In:  SI = partition entry.  Out: CF clear on success.
; Clobbers: EAX, EBX, ECX, EDX, DI, BP, ES (reset to 0).
read_sector:
        mov dl, [si + PE_STATUS]
        mov ah, 0x08                    ; drive parameters
        int 0x13
        push ds                         ; function 08h may change ES
        pop es
        mov bp, read_chs
        jc .attempts
        movzx ebx, cl                   ; cylinders = max cylinder + 1
        shr bl, 6
        mov bh, bl
        mov bl, ch
        inc ebx
        movzx eax, dh                   ; heads = max head + 1
        inc eax
        and ecx, 0x3F                   ; sectors per track
        mul ecx
        mul ebx                         ; EAX = CHS capacity (at most 1024 x 256 x 63)
        cmp [si + PE_LBA], eax
        jb .attempts
        mov dl, [si + PE_STATUS]
        mov ah, 0x41                    ; extensions present?
        mov bx, 0x55AA
        int 0x13
        jc .done
        cmp bx, 0xAA55
        jne .fail
        test cl, 1
        jz .fail
        mov bp, read_extended
.attempts:
        mov di, ATTEMPTS
.try:
        mov dl, [si + PE_STATUS]
        call bp
        jnc .done
        dec di                          ; leaves CF set
        jz .done
        xor ax, ax                      ; reset the drive and try again
        mov dl, [si + PE_STATUS]
        int 0x13
        jmp .try
.fail:
        stc
.done:
        ret

; One CHS read of the entry's first sector. In: SI = entry, DL = drive.
; Out: CF from the BIOS. Clobbers: AX, BX, CX, DH.
read_chs:
        mov ax, 0x0201
        mov bx, LOAD_ADDR
        mov cx, [si + PE_SECCYL]
        mov dh, [si + PE_HEAD]
        int 0x13
        ret

; One extended read of the entry's first sector, with the disk address
; packet built on the stack. In: SI = entry, DL = drive.
; Out: CF from the BIOS. Clobbers: AX.
read_extended:
        push si
        push dword 0                    ; LBA, upper half 0
        push dword [si + PE_LBA]        ; LBA, lower half
        push word 0                     ; buffer 0000:7C00
        push word LOAD_ADDR
        push word 1                     ; one sector
        push word 0x0010                ; packet size 16, reserved 0
        mov si, sp
        mov ah, 0x42
        int 0x13
        lea sp, [si + 16]               ; drop the packet, keep the flags
        pop si
        ret

        times 0x12C - ($ - $$) db 0     ; fails to assemble if the code outgrows its room
msg_invalid:    db "Invalid partition table", 0
        times 0x144 - ($ - $$) db 0
msg_error:      db "Error loading operating system", 0
        times 0x163 - ($ - $$) db 0
msg_missing:    db "Missing operating system", 0

        times 0x1B5 - ($ - $$) db 0
ptr_invalid:    db msg_invalid - 0x0700
ptr_error:      db msg_error - 0x0700
ptr_missing:    db msg_missing - 0x0700

        times 0x1FE - ($ - $$) db 0     ; disk signature and partition table come from the disk
        db 0x55, 0xAA
