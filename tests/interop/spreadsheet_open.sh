#!/usr/bin/env bash
# Opens the CSV and DIF exports in LibreOffice Calc (headless) and reads them back as CSV:
# the CSV cells must come back as numbers (unquoted, whatever separator the file used) and the
# DIF must load at all. Skips (exit 77) where LibreOffice is not installed.
# Usage: spreadsheet_open.sh SIFTLAB_CLI
set -euo pipefail
cli=$(realpath "$1")
if ! command -v soffice >/dev/null 2>&1; then
  echo "soffice not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in out
printf '100 50 5000 300 \r\n7 3 21 20 \r\n' > results.txt
"$cli" export --format csv --mm 600 --comma results.txt in/comma.csv
"$cli" export --format csv --mm 600 --point results.txt in/point.csv
"$cli" export --format csv results.txt in/pixels.csv
"$cli" export --format dif --mm 600 --comma results.txt in/table.dif

office() {
  soffice -env:UserInstallation="file://$work/profile" --headless "$@" >office.log 2>&1 || { cat office.log; exit 1; }
}
# Read back with en-US numbers, every text cell in quotes (token 7): a number stays unquoted.
back='csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true'
# Import as a user chooses in the text import dialog: UTF-8, the file's separator, the language
# whose decimal separator the file uses (1049 Russian, 1033 English).
office --infilter='CSV:59,34,76,1,,1049' --convert-to "$back" --outdir out in/comma.csv in/pixels.csv
office --infilter='CSV:44,34,76,1,,1033' --convert-to "$back" --outdir out in/point.csv
office --convert-to "$back" --outdir out in/table.dif

fail=0
expect() { # FILE EXPECTED-CONTENT
  local got
  got=$(tr -d '\r' <"out/$1")
  if [ "$got" != "$2" ]; then
    printf 'out/%s:\n%s\nexpected:\n%s\n' "$1" "$got" "$2"
    fail=1
  fi
}
mm='"№","Длина, мм","Ширина, мм","Площадь, кв.мм","Периметр, мм"
1,4.23,2.115,9,12.69
2,0.2961,0.1269,0.0378,0.846'
expect comma.csv "$mm"
expect point.csv "$mm"
expect pixels.csv '"№","Длина, пкс","Ширина, пкс","Площадь, пкс","Периметр, пкс"
1,100,50,5000,300
2,7,3,21,20'
# DIF cells are string values: they load as text, in the file's order.
expect table.csv '"1","4,23","2,115","9","12,69"
"2","0,2961","0,1269","0,0378","0,846"'
exit $fail
