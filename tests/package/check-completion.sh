#!/usr/bin/env bash
# Loads the bash completion of both programs as bash-completion does and completes a table
# of command lines, in a folder that holds one data file.
#   check-completion.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
sources=$(realpath "$(dirname "$0")/../..")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch pass.ks41

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
source "$build/desktop/completions/kestrova-cli" || exit 1
source "$sources/desktop/kestrova.bash-completion" || exit 1

# The candidates for the last word of a command line (a line ending in a space completes
# an empty word), sorted, on one line.
candidates() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\).*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}

failures=0
while IFS='|' read -r line expected; do
  got=$(candidates "$line")
  if [ "$got" != "$expected" ]; then
    echo "\"$line\": expected \"$expected\", got \"$got\"" >&2
    failures=$((failures + 1))
  fi
done <<'TABLE'
kestrova-cli ba|bars
kestrova-cli --v|--version
kestrova-cli history sol|solar_current_mA solar_panel_temp_1_C solar_panel_temp_2_C solar_panel_temp_3_C
kestrova-cli history plus5|plus5v_stabilizer_voltage_V
kestrova-cli history SunAmp --f|--from
kestrova-cli history SunAmp --a|--against --archive
kestrova-cli history SunAmp --against BatA|BatAVol BatAmp
kestrova-cli history SunAmp --from 2026-01-01 p|pass.ks41 plus10v_stabilizer_voltage_V plus5v_stabilizer_voltage_V
kestrova-cli history SunAmp Spin BusVol BatAmp pa|pass.ks41
kestrova-cli history bat|BatAVol BatAmp BatBVol BatTemp battery_cell_temp_C battery_current_mA battery_middle_voltage_V battery_voltage_V
kestrova-cli history SOLAR_c|solar_current_mA
kestrova-cli history gas|GAS-X GAS-Z gas_x_nT gas_z_nT
kestrova-cli history SunAmp --against gas_|gas_x_nT gas_z_nT
kestrova-cli history SunAmp --|--against --archive --from --help --limits --to
kestrova-cli bars pass.ks41 KouT|KouTemp1 KouTemp2 KouTemp3 KouTemp4
kestrova-cli bars pass.ks41 kout|KouTemp1 KouTemp2 KouTemp3 KouTemp4
kestrova-cli bars pass.ks41 al|all
kestrova-cli bars pass.ks41 ga|
kestrova-cli bars pass.ks41 --|--help
kestrova-cli line pass.ks41 Bu|BusVol ButTemp bus_voltage_V
kestrova-cli line pass.ks41 g|
kestrova-cli line pass.ks41 ButTemp p|pass.ks41
kestrova-cli line pass.ks41 ButTemp out.png |
kestrova-cli report |pass.ks41
kestrova-cli report --|--help
kestrova-cli report -- |pass.ks41
kestrova-cli csv --h|--help
kestrova-cli archive |add backup check init-server list pull push remove restore
kestrova-cli archive --archive pass.ks41 l|list
kestrova-cli archive add --t|--time
kestrova-cli archive add --time 2026-03-14 |pass.ks41
kestrova-cli archive list --|--all --archive --conflicts --from --help --to
kestrova-cli archive push --|--archive --help --station
kestrova-cli archive pull --|--archive --help --station
kestrova-cli archive backup --|--archive --help
kestrova-cli archive remove |
kestrova-cli check --s|--strict
kestrova-cli lim|limits
kestrova-cli limits --e|--example
kestrova-cli limits --limits |pass.ks41
kestrova-cli history SunAmp --l|--limits
kestrova --h|--help --history
kestrova |pass.ks41
TABLE
[ "$failures" -eq 0 ] || exit 1
echo "the completion completes commands, options, channel names and files"
