#!/usr/bin/env bash
# Records as the teacher's spreadsheet reads them: LibreOffice Calc itself,
# headless, imports each with the CSV filter (';', '"', UTF-8, a Russian
# locale, special numbers detected, as a double-click would) and saves it as
# flat OpenDocument. Every cell must hold what Python's own CSV reader finds
# in the file, the Cyrillic intact; a name stays text, even one that looks
# like a formula; ticks such as "1, 3" stay text, never a decimal 1,3.
#   run-libreoffice.sh RECORD-WRITER
set -euo pipefail
writer=$(realpath "$1")
command -v soffice >/dev/null || { echo "FAIL: no LibreOffice (libreoffice-calc)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/records"
"$writer" "$work/records" 'Иванов-Щукин "Пётр"; 7Б'
"$writer" "$work/records" '=1+1'
"$writer" "$work/records" $'Ёлкина\nАнна'
# A profile of its own: nothing of a user's, and no clash with another office running.
soffice --headless --norestore -env:UserInstallation="file://$work/profile" \
  --infilter="CSV:59,34,76,1,,1049,false,true" --convert-to fods --outdir "$work/out" "$work/records/"*.csv \
  >"$work/soffice.log" 2>&1 || { cat "$work/soffice.log"; exit 1; }
python3 - "$work/records" "$work/out" <<'PY'
import csv, pathlib, sys, xml.etree.ElementTree as ET
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
P = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p'
failed = False
def fail(message):
    global failed
    failed = True
    print('FAIL:', message)
records = sorted(pathlib.Path(sys.argv[1]).glob('*.csv'))
if len(records) != 3:
    fail(f'{len(records)} records written, not 3')
for record in records:
    with open(record, encoding='utf-8-sig', newline='') as f:
        rows = list(csv.reader(f, delimiter=';'))
    sheet = pathlib.Path(sys.argv[2]) / (record.stem + '.fods')
    if not sheet.exists():
        fail(f'LibreOffice made nothing of {record.name}')
        continue
    cells = []
    for row in ET.parse(sheet).getroot().iter(T + 'table-row'):
        line = []
        for c in row.findall(T + 'table-cell'):
            text = '\n'.join(''.join(p.itertext()) for p in c.findall(P))
            line += [(c.get(O + 'value-type', ''), text)] * min(int(c.get(T + 'number-columns-repeated', '1')), 100)
        while line and line[-1] == ('', ''):
            line.pop()
        if line:
            cells.append(line)
    if [[text for _, text in line] for line in cells] != rows:
        fail(f'{record.name}: LibreOffice reads\n{cells}\nwhere the file holds\n{rows}')
        continue
    if len(rows) != 2 or len(rows[1]) != 58:
        fail(f'{record.name}: {len(rows)} rows of {[len(r) for r in rows]} cells')
        continue
    kind = [k for k, _ in cells[1]]
    if kind[3] != 'string':
        fail(f'{record.name}: the name {rows[1][3]!r} became a {kind[3]}')
    if not any(', ' in t for t in rows[1][8:]):
        fail(f'{record.name}: no question with two ticks, the case proves nothing')
    for n, (k, t) in enumerate(zip(kind[8:], rows[1][8:]), 1):
        if ', ' in t and k != 'string':
            fail(f'{record.name}: question {n} ticks {t!r} became a {k}')
    if kind[4:7] != ['float'] * 3:
        fail(f'{record.name}: the score is not three numbers: {cells[1][4:7]}')
    print(f'{record.name}: name {cells[1][3][1]!r}, score {rows[1][4]} of {rows[1][5]}, {rows[1][6]}%, question 4 {rows[1][11]!r}')
sys.exit(1 if failed else 0)
PY
echo ok
