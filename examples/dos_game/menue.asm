; The stand-in game program as a real DOS program (an MZ executable), for the hand-off to the
; PC emulator: it reads the temp drive from the settings file DATA\DATA.LAB in the current
; directory, checks that the coin file MUENZE1.LAB is on the temp drive, writes the end marker
; ENDE.LAB there ("1" CR LF) and ends with exit code 0, as the game does when a game run is over.
; Any check that fails is reported on the screen and ends it with exit code 1, no marker written.
;
; Built with: nasm -f bin -o menue-dos.exe menue.asm

        bits 16
        cpu 8086

HEADER_SIZE     equ 32                  ; two paragraphs
STACK_SIZE      equ 512
IMAGE_SIZE      equ image_end - image_start
FILE_SIZE       equ HEADER_SIZE + IMAGE_SIZE
BUFFER_SIZE     equ 128                 ; the settings file's start holds the temp drive

; The EXE header: the image follows it, without relocations; code, data and stack share one
; segment, so that no segment value needs fixing up when DOS loads the program.
header:
        db 'MZ'
        dw FILE_SIZE % 512              ; bytes in the last 512-byte page
        dw (FILE_SIZE + 511) / 512      ; pages, the header's among them
        dw 0                            ; relocation entries
        dw HEADER_SIZE / 16             ; header size in paragraphs
        dw 0                            ; extra paragraphs needed: the stack lies in the image
        dw 0FFFFh                       ; extra paragraphs wanted
        dw 0                            ; SS, relative to the image
        dw stack_top                    ; SP
        dw 0                            ; checksum
        dw start                        ; IP
        dw 0                            ; CS, relative to the image
        dw 28                           ; relocation table offset
        dw 0                            ; overlay number
        times HEADER_SIZE - ($ - header) db 0

        section image vstart=0 follows=.text
image_start:

start:
        mov ax, cs
        mov ds, ax                      ; the data lie in the code segment

        ; The settings file: its start, enough for the temp drive in its second record.
        mov dx, settings_name
        mov ax, 3D00h                   ; open, read only
        int 21h
        jc no_settings
        mov bx, ax
        mov ah, 3Fh                     ; read
        mov cx, BUFFER_SIZE
        mov dx, buffer
        int 21h
        jc no_settings
        mov cx, ax                      ; bytes read
        mov ah, 3Eh                     ; close
        int 21h

        ; The temp drive is the first text record: the bytes between the first two quotes.
        mov si, buffer
        mov di, path
find_quote:
        jcxz no_drive
        lodsb
        dec cx
        cmp al, '"'
        jne find_quote
copy_drive:
        jcxz no_drive
        lodsb
        dec cx
        cmp al, '"'
        je drive_done
        mov [di], al
        inc di
        cmp di, path + 64
        jae no_drive
        jmp copy_drive
drive_done:
        cmp di, path
        je no_drive
        mov [path_end], di

        ; The coin file on the temp drive.
        mov si, coin_name
        call append_name
        mov dx, path
        mov ax, 3D00h
        int 21h
        jc no_coin
        mov bx, ax
        mov ah, 3Eh
        int 21h

        ; The end marker on the temp drive.
        mov si, marker_name
        call append_name
        mov dx, path
        mov ah, 3Ch                     ; create, ordinary attributes
        xor cx, cx
        int 21h
        jc no_marker
        mov bx, ax
        mov ah, 40h                     ; write
        mov cx, marker_text_end - marker_text
        mov dx, marker_text
        int 21h
        jc no_marker
        mov ah, 3Eh
        int 21h
        jc no_marker

        mov dx, done_text
        mov ah, 09h
        int 21h
        mov ax, 4C00h
        int 21h

no_settings:
        mov dx, no_settings_text
        jmp fail
no_drive:
        mov dx, no_drive_text
        jmp fail
no_coin:
        mov dx, no_coin_text
        jmp fail
no_marker:
        mov dx, no_marker_text
fail:
        mov ah, 09h                     ; print the $-ended text
        int 21h
        mov ax, 4C01h
        int 21h

; Puts the zero-ended name at SI behind the temp drive in `path`.
append_name:
        mov di, [path_end]
.next:
        lodsb
        mov [di], al
        inc di
        test al, al
        jnz .next
        ret

settings_name   db 'DATA\DATA.LAB', 0
coin_name       db 'MUENZE1.LAB', 0
marker_name     db 'ENDE.LAB', 0
marker_text     db '1', 13, 10
marker_text_end:
done_text       db 'Spiel zu Ende: Endmarke geschrieben.', 13, 10, '$'
no_settings_text db 'DATA\DATA.LAB fehlt.', 13, 10, '$'
no_drive_text   db 'Kein tempor', 84h, 'res Laufwerk in DATA\DATA.LAB.', 13, 10, '$'
no_coin_text    db 'MUENZE1.LAB fehlt auf dem tempor', 84h, 'ren Laufwerk.', 13, 10, '$'
no_marker_text  db 'ENDE.LAB kann nicht geschrieben werden.', 13, 10, '$'

path_end        dw 0
path            times 64 + 16 db 0
buffer          times BUFFER_SIZE db 0
                times STACK_SIZE db 0
stack_top:
image_end:
