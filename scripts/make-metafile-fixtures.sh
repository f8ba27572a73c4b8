#!/usr/bin/env bash
# Remakes the producer fixtures in tests/data/metafiles from inputs this
# script writes or keeps under src/, each beside the references the tests
# compare it with:
#   inkscape, office: each drawing under src/ exported by Inkscape (.svg)
#     or LibreOffice Draw/Impress (.fodg, .fodp; the fixtures' names begin
#     draw- and impress-) to an enhanced and a placeable metafile, with the
#     producer's PNG of the same page;
#   gnuplot: charts through its emf terminal, with its pngcairo PNG;
#   pstoedit: a PostScript page through libEMF, with Ghostscript's PNG;
#   libemf: one file per record family from src/libemf-records.cpp, with
#     the pixels GDI defines for it (.probes);
#   emfplus: EMF+ pictures from our test builder, with their probes;
#   gdi: EMF and WMF pictures of records libEMF cannot write (the meta
#     region, right-to-left layout, flood fills) from our test builders,
#     with probes;
#   libreoffice: LibreOffice's rendering of every fixture (NAME.EXT.lo.png),
#     the second opinion.
# PNGs are at 96 dots per inch, flattened on white. Only needed to remake the
# fixtures; the tests use the committed outputs.
# Usage: scripts/make-metafile-fixtures.sh [PRODUCER...]  (default: all)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

known=(inkscape office gnuplot pstoedit libemf emfplus gdi libreoffice)
producers=("$@")
[ ${#producers[@]} -eq 0 ] && producers=("${known[@]}")
# A misspelt producer would otherwise remake nothing and look done.
for wanted in "${producers[@]}"; do
  if [[ " ${known[*]} " != *" $wanted "* ]]; then
    echo "unknown producer: $wanted (known: ${known[*]})" >&2
    exit 2
  fi
done
wants() { [[ " ${producers[*]} " == *" $1 "* ]]; }

# The producers are needed only here, so they are installed here rather
# than with the build's packages; install-deps.sh installs those too, for
# our helper (it writes our builders' fixtures, cuts LibreOffice's pages
# down and flattens PNGs on white).
"$root/scripts/install-deps.sh" inkscape libreoffice-draw libreoffice-impress gnuplot-nox \
  pstoedit libemf-dev ghostscript g++ python3
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build-test" -j2 --target make_metafile_fixtures >/dev/null
helper=("env" "QT_QPA_PLATFORM=offscreen" "ASAN_OPTIONS=detect_leaks=0"
  "$root/build-test/bin/make_metafile_fixtures")

cd "$root/tests/data/metafiles"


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
  "${helper[@]}" flatten "$1" "$2"
}

office=(soffice "-env:UserInstallation=file://$work/office" --headless)
# A new profile's first start only sets itself up (and exits non-zero).
"${office[@]}" --terminate_after_init >/dev/null 2>&1 || true

if wants inkscape; then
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
fi

if wants office; then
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
fi

if wants gnuplot; then
# Charts with rotated axis titles and tick labels, a key and filled boxes,
# through the emf terminal and through pngcairo for the producer's PNG.
cat >"$work/chart.gp" <<'GP'
set title "Growth by quarter"
set xlabel "Quarter"
set ylabel "Revenue (k)"
set key top left box
set samples 20
set xrange [0:8]
set yrange [0:10]
plot x+1 title "north" with lines lw 2, 8*exp(-x/4)+1 title "south" with linespoints pt 7, \
     "-" using 1:2 title "east" with boxes fill solid 0.5
1 3
3 5
5 4
7 6
e
GP
cat >"$work/bars.gp" <<'GP'
set title "Stock by store"
set ylabel "Units"
set y2label "Share (%)"
set style data histograms
set style fill pattern 2 border
set xtics rotate by 45 right
set key outside right
set yrange [0:50]
plot "-" using 2:xtic(1) title "spring", "-" using 2 title "autumn"
Lyon 12
Porto 30
Turku 22
Gent 41
e
Lyon 20
Porto 18
Turku 35
Gent 28
e
GP
for chart in chart bars; do
  for term in "emf color solid" "pngcairo"; do
    ext=${term%% *}; [ "$ext" = pngcairo ] && ext=png
    { echo "set terminal $term size 480,360 font \"DejaVu Sans,10\""
      echo "set output \"$work/$chart.$ext\""
      cat "$work/$chart.gp"; } | gnuplot
  done
  cp "$work/$chart.emf" "gnuplot-$chart.emf"
  flatten "$work/$chart.png" "gnuplot-$chart.png"
done
fi

if wants pstoedit; then
# A PostScript page through pstoedit's libEMF output, scaled to 100 mm by
# 75 mm, beside Ghostscript's rendering of the same page at the matching
# resolution (378 pixels over its 288 points).
cat >"$work/shapes.ps" <<'PS'
%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 288 216
1 1 1 setrgbcolor 0 0 moveto 288 0 lineto 288 216 lineto 0 216 lineto closepath fill
0.9 0.5 0.1 setrgbcolor 20 120 moveto 120 120 lineto 120 196 lineto 20 196 lineto closepath fill
0 0 0.5 setrgbcolor 3 setlinewidth 20 120 moveto 120 120 lineto 120 196 lineto 20 196 lineto closepath stroke
0 0.5 0.5 setrgbcolor 200 158 40 0 360 arc fill
0.6 0 0 setrgbcolor 6 setlinewidth 1 setlinecap 20 40 moveto 80 100 140 20 200 80 curveto stroke
0 0 0 setrgbcolor /Helvetica findfont 18 scalefont setfont 150 30 moveto (Selvane 42) show
gsave 270 40 translate 90 rotate 0 0 moveto (Axis) show grestore
showpage
PS
# By default pstoedit maps twips to pixels (window 1440, viewport 96) while
# libEMF writes the header's bounds from the unmapped coordinates, so the
# drawing falls outside the frame the file states; its scale here only
# brings that frame to the page's size. With -OO it draws in pixels
# without a mapping and the frame holds the drawing (at 1.1111 the page's
# 288 points are the reference device's 320 pixels, 100 mm).
pstoedit -q -xscale 0.05644 -yscale 0.05644 -f emf "$work/shapes.ps" pstoedit-shapes.emf 2>/dev/null
pstoedit -q -xscale 1.1111 -yscale 1.1111 -f "emf:-OO" "$work/shapes.ps" pstoedit-oo-shapes.emf \
  2>/dev/null
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r94.5 -dEPSCrop -dTextAlphaBits=4 \
  -dGraphicsAlphaBits=4 -sOutputFile="$work/shapes.png" "$work/shapes.ps"
flatten "$work/shapes.png" pstoedit-shapes.png
cp pstoedit-shapes.png pstoedit-oo-shapes.png
fi

if wants libemf; then
g++ -O1 -o "$work/libemf-records" src/libemf-records.cpp -lEMF
"$work/libemf-records" .
fi

for builder in emfplus gdi; do
  if wants $builder; then "${helper[@]}" $builder .; fi
done

if wants libreoffice; then
# LibreOffice puts a converted picture in the middle of an A4 page; the
# helper cuts the picture's natural size out of it. Each kind converts on
# its own, as NAME.emf and NAME.wmf would both become NAME.png.
# A file that crashes LibreOffice ends its batch: the files left without a
# page are converted one at a time, and one that crashes it alone keeps
# the rendering committed for it (if any) and is named at the end.
unrendered=()
for ext in emf wmf; do
  mkdir -p "$work/lo-$ext"
  "${office[@]}" --convert-to png --outdir "$work/lo-$ext" ./*."$ext" >/dev/null 2>&1 || true
  for file in ./*."$ext"; do
    name=$(basename "$file")
    page="$work/lo-$ext/${name%.*}.png"
    if [ ! -s "$page" ]; then
      "${office[@]}" --convert-to png --outdir "$work/lo-$ext" "$file" >/dev/null 2>&1 || true
    fi
    if [ ! -s "$page" ]; then
      unrendered+=("$name")
      continue
    fi
    "${helper[@]}" page "$page" "$file" "$name.lo.png"
  done
done
for name in "${unrendered[@]}"; do
  if [ -f "$name.lo.png" ]; then kept="its committed rendering kept"; else kept="no rendering"; fi
  echo "LibreOffice failed on $name: $kept" >&2
done
fi

du -ch ./*.emf ./*.wmf ./*.png ./*.probes | tail -1
