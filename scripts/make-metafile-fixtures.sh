#!/usr/bin/env bash
# Remakes the producer fixtures in tests/data/metafiles: each drawing under
# src/ is exported by its producer (Inkscape for .svg, LibreOffice Draw for
# .fodg, Impress for .fodp) to an enhanced metafile, a placeable metafile and
# the producer's own PNG of the same page at 96 dots per inch, flattened on
# white. Only needed to remake them; the tests use the committed outputs.
# Needs: inkscape, libreoffice-draw, libreoffice-impress, imagemagick, python3.
set -euo pipefail
cd "$(dirname "$0")/../tests/data/metafiles"

for tool in inkscape soffice convert python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The embedded picture: a 32x24 test card with a white corner, so that a
# flipped or shifted bitmap shows.
python3 - src/picture.png <<'PY'
import struct, sys, zlib
w, h = 32, 24
rows = b''
for y in range(h):
    rows += b'\0'
    for x in range(w):
        if x < 8 and y < 8:
            c = (255, 255, 255)
        elif (x // 4 + y // 4) % 2:
            c = (x * 8, y * 10, 200)
        else:
            c = (240, 200 - y * 6, 40)
        rows += bytes(c)
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
       + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
open(sys.argv[1], 'wb').write(png)
PY

# Inkscape keeps text as text only when told; a profile of our own keeps the
# user's preferences out.
mkdir -p "$work/inkscape"
cat >"$work/inkscape/preferences.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<inkscape xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
          xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" version="1">
  <group id="extensions"
         org.inkscape.output.emf.textToPath="false"
         org.inkscape.output.wmf.textToPath="false" />
</inkscape>
XML

flatten() { # producer PNG -> opaque PNG on white
  convert "$1" -background white -alpha remove -alpha off -strip -define png:compression-level=9 "$2"
}

cp src/picture.png "$work/"
for svg in src/*.svg; do
  name=$(basename "$svg" .svg)
  cp "$svg" "$work/$name.svg"
  INKSCAPE_PROFILE_DIR="$work/inkscape" inkscape --export-type=emf,wmf,png --export-dpi=96 \
    "$work/$name.svg" 2>/dev/null
  cp "$work/$name.emf" "inkscape-$name.emf"
  # Inkscape writes no clipping into placeable metafiles: that file would
  # differ from its PNG whoever plays it.
  if [ "$name" != clip ]; then cp "$work/$name.wmf" "inkscape-$name.wmf"; fi
  flatten "$work/$name.png" "inkscape-$name.png"
done

office=(soffice "-env:UserInstallation=file://$work/office" --headless)
# A new profile's first start only sets itself up (and exits non-zero).
"${office[@]}" --terminate_after_init >/dev/null 2>&1 || true
# The office documents carry the picture inline, where the script puts it.
picture=$(base64 -w 0 src/picture.png)
docs=()
for doc in src/*.fodg src/*.fodp; do
  sed "s|@PICTURE_PNG_BASE64@|$picture|" "$doc" >"$work/$(basename "$doc")"
  docs+=("$work/$(basename "$doc")")
done
for kind in emf wmf png; do
  "${office[@]}" --convert-to "$kind" --outdir "$work" "${docs[@]}" >/dev/null 2>&1
done
for doc in "${docs[@]}"; do
  base=$(basename "${doc%.*}")
  producer=draw
  [[ $doc == *.fodp ]] && producer=impress
  cp "$work/$base.emf" "$producer-$base.emf"
  cp "$work/$base.wmf" "$producer-$base.wmf"
  flatten "$work/$base.png" "$producer-$base.png"
done

du -ch ./*.emf ./*.wmf ./*.png | tail -1
