# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quorvane-cli
#
# The commands, their options and the values an option takes come from the
# program's own --help texts, so this file never falls behind the program.

_quorvane_cli_help() {
    # One run of the program per command and shell session.
    local prog=$1 cmd=$2 var
    var="_quorvane_cli_help_${cmd//-/_}"
    if [[ -z ${!var+set} ]]; then
        local text
        if [[ $cmd == _ ]]; then
            text=$("$prog" --help 2>/dev/null)
        else
            text=$("$prog" "$cmd" --help 2>/dev/null)
        fi
        printf -v "$var" '%s' "$text"
    fi
    printf '%s\n' "${!var}"
}

_quorvane_cli() {
    local cur prev words cword
    _init_completion -n =: || return

    local prog=${words[0]}
    [[ $prog == */* && -x $prog ]] || prog=quorvane-cli

    local cmd="" i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            cmd=${words[i]}
            break
        fi
    done

    if [[ -z $cmd ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            local commands
            commands=$(_quorvane_cli_help "$prog" _ |
                sed -n '/^commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local help
    help=$(_quorvane_cli_help "$prog" "$cmd")

    # The value of an option: its usage line names it, as a list of choices
    # (--coding clut8|clut7|...), a directory (DIR), a number or step (N, MS,
    # X,Y, STEP:...) or else a file.
    if [[ $prev == -* ]]; then
        local arg
        arg=$(grep -oE -m1 -- "(^|[[ ])$prev [A-Za-z0-9][A-Za-z0-9|,:._-]*" <<<"$help" |
            head -n1 | sed 's/.* //')
        if [[ -n $arg ]]; then
            case $arg in
            *'|'*) COMPREPLY=($(compgen -W "${arg//|/ }" -- "$cur")) ;;
            DIR) _filedir -d ;;
            N | MS | X,Y | STEP:* | SIZE) COMPREPLY=() ;;
            *) _filedir ;;
            esac
            return
        fi
    fi

    if [[ $cur == -* ]]; then
        local options
        options=$(grep -oE -- '(^|[[ (|])--?[a-z][a-z0-9-]*' <<<"$help" |
            sed 's/^[[ (|]//' | sort -u)
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _quorvane_cli quorvane-cli
