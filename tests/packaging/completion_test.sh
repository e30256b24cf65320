#!/usr/bin/env bash
# The bash completion asked as bash asks it (COMP_WORDS, COMP_CWORD, the function,
# COMPREPLY), and held against what the program's --help says it takes.
# Usage: completion_test.sh COMPLETION_SCRIPT KELVANOR
set -euo pipefail
completion=$(realpath "$1") kelvanor=$(realpath "$2")
# shellcheck source=/dev/null
source "$completion"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh" completion
cd "$scratch"
mkdir data
touch software.csv notes.txt

# What the completion offers for the last word of LINE, sorted, on one line. The
# words are split on blanks; a line ending in a blank asks for a new word.
offered() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kelvanor
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

while IFS='|' read -r line want; do
  got=$(offered "$line")
  [[ $got == "$want" ]] || fail "'$line': offered '$got', expected '$want'"
done <<'EOF'
kelvanor ex|export
kelvanor --dir |data
kelvanor --dir data re|report
kelvanor --database |
kelvanor report swsup|swsupls swsuplu
kelvanor report SWREGR|SWREGRC SWREGRP SWREGRV
kelvanor report swregrv -o |data notes.txt software.csv
kelvanor report swregrv --from |
kelvanor report swregrv --o|--output
kelvanor check --c|--csv
kelvanor export |data notes.txt software.csv
kelvanor import s|software.csv
kelvanor export software.csv --table |categories installations publishers software systems
kelvanor import software.csv -t s|software systems
kelvanor import software.csv --table = in|installations
kelvanor import software.csv --table software --d|--database --dir --dry-run
kelvanor import software.csv --table software --u|--update
kelvanor import -u |data notes.txt software.csv
kelvanor import -u -t software |data notes.txt software.csv
kelvanor import -n -u -t software s|software.csv
kelvanor history -u |
kelvanor history -u root --c|--csv
kelvanor discover --system |
kelvanor discover --system PC1 --from |csv dpkg json rpm
kelvanor discover --system PC1 --map |data notes.txt software.csv
kelvanor discover -s PC1 |data notes.txt software.csv
kelvanor discover -s PC1 --a|--add-system --apply
kelvanor migrate --to |
EOF

# The words of a --help's section: the options (short and long) or the subcommands.
help_words() {
  awk -v section="$1" '$0 == section ":" { on = 1; next } /^$/ { on = 0 }
    on { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }' | LC_ALL=C sort | paste -sd ' '
}
subcommands=$("$kelvanor" --help | help_words Subcommands)
[[ -n $subcommands ]] || fail "kelvanor --help lists no subcommands"
want=$( (
  "$kelvanor" --help | help_words Options | tr ' ' '\n'
  tr ' ' '\n' <<<"$subcommands"
) | LC_ALL=C sort | paste -sd ' ')
got=$(offered 'kelvanor ')
[[ $got == "$want" ]] || fail "'kelvanor ': offered '$got', --help says '$want'"
for sub in $subcommands; do
  want=$( (
    "$kelvanor" "$sub" --help | help_words Options | tr ' ' '\n'
    printf '%s\n' --dir --database
  ) | LC_ALL=C sort | paste -sd ' ')
  got=$(offered "kelvanor $sub -")
  [[ $got == "$want" ]] || fail "'kelvanor $sub -': offered '$got', --help says '$want'"
done

reports=$("$kelvanor" report --help | sed -n 's/^Reports: //p' | tr ' A-Z' '\na-z' | LC_ALL=C sort | paste -sd ' ')
got=$(offered 'kelvanor report ')
[[ -n $reports && $got == "$reports" ]] || fail "report names: offered '$got', report --help says '$reports'"

tables=$({ "$kelvanor" export x.csv --table none 2>&1 || true; } | sed -n 's/.*(the tables: \(.*\))$/\1/p' | tr -d ',' |
  tr ' ' '\n' | LC_ALL=C sort | paste -sd ' ')
got=$(offered 'kelvanor export x.csv --table ')
[[ -n $tables && $got == "$tables" ]] || fail "table names: offered '$got', the program names '$tables'"

finish
