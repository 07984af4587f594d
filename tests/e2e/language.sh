#!/usr/bin/env bash
# The real program under a German and a Russian locale, on a real X server: the file dialog, the
# digest, a failure that our own table words and the cancel question, each in that language,
# read as a user reads them (titles, and the boxes' texts by Ctrl+C); the digest is openssl's.
# Under a list of languages, Qt's texts follow ours: the first language the program speaks, or
# English where English comes first.
# The locales are made by the test run (tests/support/make-locales.sh), in LOCALES.
program=$1
locales=$2
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session
head -c 300000 /dev/urandom >"$work/data.bin"
mkfifo "$work/pipe"
truncate -s 2G "$work/large.bin"

# The id of the program's visible window titled TITLE, in UTF-8 whatever the test's own locale.
titled() {  # TITLE
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME 2>/dev/null |
            grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$1\"" && echo "$id" && return 0
    done
    return 1
}
untitled() {  # TITLE
    ! titled "$1" >/dev/null
}
# The dialog from Enter on the main window (KEYS first), FILE typed into it.
choose() {  # FILE KEY...
    xdotool windowactivate --sync "$main" key --clearmodifiers "${@:2}" Return
    local dialog
    dialog=$(retry 20 titled "$open_title") ||
        fail "$locale: Enter opened no dialog titled '$open_title': $(program_windows)"
    xdotool windowactivate --sync "$dialog"
    xdotool type --delay 2 "$1"
    xdotool key --clearmodifiers Return
}
# The box's title and text, as the user copies it.
read_box() {  # WHAT
    box=$(wait_box "$main") || fail "$locale: no box for $1"
    box_title=$(LC_ALL=C.UTF-8 xprop -id "$box" -notype _NET_WM_NAME | sed 's/^_NET_WM_NAME = "//; s/"$//')
    box_text=$(copy_box_text "$box")
}

# LOCALE OPEN-TITLE NOT-A-FILE QUESTION-TITLE QUESTION YES-KEY CANCELLED
check_language() {
    locale=$1 open_title=$2
    start_program env LOCPATH="$locales" LANG="$1" "$program"
    main=$(wait_window '^Orvalis$') || fail "$locale: no visible window titled Orvalis"
    retry 10 is_active "$main" || fail "$locale: the window never got the keyboard focus"

    choose "$work/data.bin"
    read_box "the digest"
    local digest
    digest=$(openssl dgst -md5 -r "$work/data.bin" | cut -d' ' -f1 | tr a-f A-F)
    [ "$box_text" = "$digest" ] || fail "$locale: the box copied '$box_text', openssl says '$digest'"
    dismiss_box
    echo "$locale: the dialog is '$open_title', the digest is openssl's"

    choose "$work/pipe"
    read_box "a pipe"
    [ "$box_title" = CreateFile ] || fail "$locale: the pipe's box is titled '$box_title'"
    [ "$box_text" = "$3" ] || fail "$locale: the pipe's box says '$box_text'"
    dismiss_box
    echo "$locale: a pipe: '$box_text'"

    # MD2, the slowest, two items up from MD5, over a file it needs long for.
    choose "$work/large.bin" Up Up
    retry 20 reading "$work/large.bin" || fail "$locale: the computation did not start"
    close_window "$main"
    local question copied
    question=$(retry 20 titled "$4") || fail "$locale: no question titled '$4': $(program_windows)"
    copied=$(copy_box_text "$question")
    [ "$copied" = "$5" ] || fail "$locale: the question copied '$copied'"
    # Yes by its access key in the language (Qt's own word).
    xdotool windowactivate --sync "$question" key --clearmodifiers "$6"
    retry 10 untitled "$4" || fail "$locale: '$6' did not answer the question"
    read_box "the cancel"
    [ "$box_text" = "$7" ] || fail "$locale: after Yes the box says '$box_text'"
    dismiss_box
    echo "$locale: the question '$copied', Yes by '$6': '$box_text'"
    close_and_expect_exit_0 "$main"
}

check_language de_DE.UTF-8 Öffnen \
    "Das gewählte Element ist eine Pipe, ein Socket oder ein zeichenorientiertes Gerät, keine Datei, die bis zu ihrem Ende gelesen werden kann. Wählen Sie eine reguläre Datei." \
    Frage "Möchten Sie den Vorgang abbrechen?" j "Vom Benutzer abgebrochen."
check_language ru_RU.UTF-8 Открыть \
    "Выбранный элемент — канал, сокет или символьное устройство, а не файл, который можно прочитать до конца. Выберите обычный файл." \
    Вопрос "Отменить операцию?" Cyrillic_de "Отменено пользователем."

# LANG LANGUAGE OPEN-TITLE NOT-A-FILE: the dialog's title (Qt's) and a failure's text (ours)
# under a list of languages; both must be of one language.
check_language_list() {
    locale="LANG=$1 LANGUAGE=$2" open_title=$3
    start_program env LOCPATH="$locales" LANG="$1" LANGUAGE="$2" "$program"
    main=$(wait_window '^Orvalis$') || fail "$locale: no visible window titled Orvalis"
    retry 10 is_active "$main" || fail "$locale: the window never got the keyboard focus"
    choose "$work/pipe"
    read_box "a pipe"
    [ "$box_text" = "$4" ] || fail "$locale: the pipe's box says '$box_text'"
    dismiss_box
    echo "$locale: the dialog is '$open_title', a pipe: '$box_text'"
    close_and_expect_exit_0 "$main"
}

# Ours has no Portuguese: German is the first it speaks, and Qt's texts are German too, not
# Qt's Portuguese.
check_language_list pt_BR.UTF-8 pt_BR:de Öffnen \
    "Das gewählte Element ist eine Pipe, ein Socket oder ein zeichenorientiertes Gerät, keine Datei, die bis zu ihrem Ende gelesen werden kann. Wählen Sie eine reguläre Datei."
# English first: the program's own words, though German comes next and is the locale.
check_language_list de_DE.UTF-8 en:de Open \
    "The chosen item is a pipe, a socket or a character device, not a file that can be read to its end. Choose a regular file."
