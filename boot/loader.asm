; The boot-time loader: sector 0 of the loader image and its auxiliary code.
;
; The image (7,680 bytes of code, followed on disk by the data records the
; configurator writes) is laid out like this:
;
;   0x000  EB 30: short jump over the header to 0x032
;   0x002  signature "TOLVIN by Kavro", NUL
;   0x012  version 0.2.1
;   0x015  LoaderHeader (29 bytes, the shipped defaults below)
;   0x032  first-stage code: start-up, and the services every later part uses
;          (BootReadSectors, BootWriteSectors, PrintText, WaitKey)
;   0x182  the disk address packet (the one parameter block of all disk I/O)
;   0x192  hasExtensions
;   0x193  CR, LF, "Boot error, press any key.", NUL
;   0x1B8  disk signature and partition table (the disk's own), 0x55 0xAA
;   0x200  auxiliary code: the menu, the boot actions, the partition services
;   0x1DF0 signatureCopy: when it is found in memory at start, the whole image
;          was loaded by another boot loader and nothing needs to be read
;
; Operation. The BIOS (or a chain loader) leaves sector 0 at 0000:7C00 and
; jumps there. The start-up code moves 16 KiB from 0x7C00 to 0x0600 (the image
; window: image offset X runs at 0x0600 + X) and continues in the copy. It
; detects the extended disk services (without them it asks the BIOS for the
; drive's geometry, falling back on the stored one), and reads the 30
; auxiliary sectors from auxLba unless signatureCopy shows that the whole
; image came along; sectors read there without signatureCopy are not this
; loader's and end the start with the boot error. The auxiliary code clamps
; itemCount and keeps a copy of sector 0 as it was started. Then MainLoop
; runs the menu and the boot actions for ever; a successful boot never
; comes back.
;
; Sector numbers are 64 bits wide in the packet; they are added as pairs of
; 32-bit halves with carry, so no floating-point unit is needed.
;
; See layout.inc for the memory map.

%include "layout.inc"

        bits 16
        cpu 386
        org RUN_BASE

; =============================================================================
; Sector 0
; =============================================================================
        jmp short start                 ; EB 30
signature:      db "TOLVIN by Kavro", 0
versionBytes:   db 0, 2, 1

; LoaderHeader, the shipped defaults.
        dw 255                  ; heads
        dw 63                   ; sectorsPerTrack
        dw 512                  ; bytesPerSector
        dq 1                    ; auxLba
        db 6                    ; itemCount
        db 3                    ; highlightMode: foreground and background
        db 0x10                 ; highlightBackground: dark blue
        db 15                   ; highlightForeground: white
        db 1                    ; autoBoot
        dw 182                  ; timeoutTicks: 10 seconds
        db 6                    ; menuX
        db 3                    ; menuY
        db 0                    ; hideMenu
        db 0                    ; hotkeySelectsOnly
        dw 63                   ; sectorsPerRead
        db 255                  ; defaultEntry: the row of the last boot
        db 1                    ; lastSelected
%if ($ - $$) != IMG_CODE
%error the LoaderHeader must end at 0x032
%endif

; --- start-up: runs at 0000:7C32 until the far jump --------------------------------
start:
%if ($ - $$) != IMG_CODE
%error the first-stage code must start at 0x032
%endif
        cli
        xor ax, ax
        mov ds, ax
        mov es, ax
        mov ss, ax
        mov sp, STACK_TOP
        sti
        cld
        mov si, LOAD_ADDR               ; move the image window to its run address
        mov di, RUN_BASE
        mov cx, IMAGE_WINDOW_BYTES / 4
        rep movsd
        jmp 0:relocated
relocated:                              ; from here on at 0000:0651
%if ($ - $$) != RELOCATED_ENTRY - RUN_BASE
%error the far jump must land on the instruction that follows it
%endif
        mov ah, 0x41                    ; extended disk services?
        mov bx, 0x55AA
        mov dl, BIOS_DRIVE
        mov [BOOT_DRIVE], dl            ; (every request of the start is the boot disk's)
        int 0x13
        mov al, 0                       ; (keeps the flags)
        jc .extensions_known
        cmp bx, 0xAA55
        jne .extensions_known
        test cl, 1                      ; extended disk access supported
        jz .extensions_known
        inc ax
.extensions_known:
        mov [HAS_EXTENSIONS], al
        test al, al                     ; CHS needs the geometry the BIOS converts with
        jnz .geometry_known

        ; The drive's geometry by the BIOS (INT 13h 08h), asked once; the stored
        ; heads (low 8 bits) and sectors per track only when it gives none.
        mov ah, 0x08
        mov dl, BIOS_DRIVE
        xor di, di                      ; ES:DI = 0:0, as some BIOSes expect
        int 0x13
        push ds                         ; 08h may change ES
        pop es
        movzx bx, dh                    ; heads = last head + 1, up to 256
        inc bx                          ; (keeps CF)
        jnc .geometry_found
        movzx bx, byte [HDR_HEADS]
        mov cl, [HDR_SECTORS_PER_TRACK]
.geometry_found:
        and cx, 0x3F                    ; sectors per track: bits 0..5
        mov [CHS_HEADS], bx
        mov [CHS_SECTORS], cx
.geometry_known:

        call signature_copied           ; is the whole image here already?
        mov al, 1
        je .image_present

        ; Read the auxiliary part: ceil((0x3E00 - S) / S) sectors from auxLba
        ; to the memory that follows sector 0.
        mov cx, [HDR_BYTES_PER_SECTOR]
        jcxz stage_error                ; no sector size
        mov ax, IMG_AUX_END
        sub ax, cx
        jbe stage_error                 ; a sector size that leaves no room
        xor dx, dx
        div cx
        neg dx                          ; CF = remainder left
        adc ax, 0
        mov di, PKT_COUNT               ; the packet, field after field:
        stosw                           ; the count,
        xchg ax, cx
        add ax, RUN_BASE
        stosw                           ; the buffer right after sector 0,
        mov ax, ds
        stosw                           ; in segment 0,
        mov si, HDR_AUX_LBA
        movsd                           ; the LBA: auxLba, all 64 bits
        movsd
%if PKT_OFFSET != PKT_COUNT + 2 || PKT_SEGMENT != PKT_OFFSET + 2 || PKT_LBA != PKT_SEGMENT + 2
%error the packet's count, buffer and LBA must follow each other
%endif
        call BootReadSectors
        jc stage_error
        call signature_copied           ; what lies at auxLba must be this loader's
        jne stage_error                 ; (not so when a saved image's first sector
        mov al, 0                       ; was chain-loaded onto another disk)
.image_present:
        mov [IMAGE_IN_MEMORY], al
        jmp AuxStart

; signature_copied: ZF set when signatureCopy (the last 16 bytes of the
; auxiliary code) equals the signature in sector 0.  Clobbers: CX, SI, DI.
signature_copied:
        mov si, SIGNATURE
        mov di, SIGNATURE_COPY
        mov cx, SIGNATURE_BYTES
        repe cmpsb
        ret

; The auxiliary part cannot be read, or what was read is not this loader's:
; say so, wait for a key and let the BIOS boot the next device (there is no
; menu to come back to). Nothing is retried and nothing is written.
stage_error:
        mov si, BOOT_ERROR_TEXT
        call PrintText
        call WaitKey
        int 0x18
        jmp stage_error

; --- BootReadSectors / BootWriteSectors ---------------------------------------------
; Reads (writes) the packet's count of sectors at the packet's LBA on the
; drive in bootDrive from (to) the packet's buffer, in one attempt. With the extended
; services the whole 64-bit LBA is used (INT 13h 42h / 43h). Without them the
; low 32 bits are turned into CHS with the geometry found at start (INT 13h
; 02h / 03h); a request beyond cylinder 1023, with a nonzero upper LBA half,
; or with zero heads or sectors is refused without a BIOS call.
; In:  the packet; CHS_HEADS and CHS_SECTORS without the extended services.
; Out: CF clear on success.
; Clobbers: EAX, EBX, ECX, EDX, SI, BP.
BootWriteSectors:
        mov ah, 0x03
        jmp short disk_request
BootReadSectors:
        mov ah, 0x02
disk_request:
        mov dl, [BOOT_DRIVE]
        cmp byte [HAS_EXTENSIONS], 0
        je .chs
        add ah, 0x40                    ; 42h read, 43h write
        mov al, 0                       ; write without verify
        mov si, PACKET
        int 0x13
        ret
.chs:
        mov bp, ax                      ; keep the function
        cmp dword [PKT_LBA + 4], 0
        jne .refuse
        movzx ecx, word [CHS_SECTORS]   ; (not the header's: a boot restores the stored values)
        movzx ebx, word [CHS_HEADS]
        jecxz .refuse
        test bx, bx
        jz .refuse
        mov eax, [PKT_LBA]
        xor edx, edx
        div ecx                         ; EAX = track, EDX = sector - 1
        inc dx
        mov cx, dx                      ; CL = sector, CH = 0
        xor edx, edx
        div ebx                         ; EAX = cylinder, EDX = head
        cmp eax, 1023
        ja .refuse
        mov dh, dl                      ; DH = head
        mov ch, al                      ; CH = cylinder bits 0..7
        shl ah, 6                       ; cylinder bits 8..9 to CL bits 6..7
        or cl, ah
        mov ax, bp
        mov al, [PKT_COUNT]
        mov dl, [BOOT_DRIVE]
        les bx, [PKT_OFFSET]            ; ES:BX = the packet's buffer
        int 0x13
        push ds                         ; ES back to 0, flags kept
        pop es
        ret
.refuse:
        stc
        ret

; --- PrintText ------------------------------------------------------------------------
; Prints the NUL-terminated text at DS:SI with BIOS teletype output.
; In: SI.  Clobbers: AX, BX, SI.
PrintText:
        lodsb
        test al, al
        jz .done
        mov ah, 0x0E
        xor bx, bx
        int 0x10
        jmp PrintText
.done:
        ret

; --- WaitKey ---------------------------------------------------------------------------
; Waits for a key, halting between polls, and reads it.
; Out: AX = key word (scan code high).
WaitKey:
        mov ah, 0x11
        int 0x16
        jnz .read
        sti                             ; sleep until the next interrupt
        hlt
        jmp WaitKey
.read:
        mov ah, 0x10
        int 0x16
        ret

SECTOR0_CODE_END:                       ; room left: IMG_PACKET - this offset (see loader.lst)
        times IMG_PACKET - ($ - $$) db 0    ; fails to assemble if the code outgrows its room
packet:         db PACKET_BYTES, 0
                times PACKET_BYTES - 2 db 0
%if ($ - $$) != IMG_HAS_EXTENSIONS
%error hasExtensions must follow the packet
%endif
hasExtensions:  db 0
bootErrorText:  db 13, 10, "Boot error, press any key.", 0
        times IMG_MBR_TAIL - ($ - $$) db 0
        times IMG_BOOT_SIGNATURE - ($ - $$) db 0    ; disk signature and table come from the disk
        db 0x55, 0xAA

; =============================================================================
; Auxiliary code (image sectors 1..14)
; =============================================================================
%include "main.inc"
%include "disk.inc"
%include "drives.inc"
%include "print.inc"
%include "menu.inc"
%include "actions.inc"
%include "partitions.inc"
%include "gpt.inc"
%include "fileload.inc"

AUX_CODE_END:                           ; room left: IMG_SIGNATURE_COPY - this offset
        times IMG_SIGNATURE_COPY - ($ - $$) db 0    ; fails to assemble if the code outgrows its room
signatureCopy:  db "TOLVIN by Kavro", 0
