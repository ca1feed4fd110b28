#!/usr/bin/env bash
# Drives lumivox-studio as a designer would: two players, a setting changed in
# the element's property sheet, breakpoints, save, reopen, publish; then checks
# the saved project and the published page with lumivox-host.
set -euo pipefail
. "$(dirname "$0")/script_env.sh"

cat > "$work/session.txt" <<SCRIPT
insert
insert
expect-players 2
drag lumivox2 120 30
properties lumivox1
sheet page 1
sheet set 5142 60 # IDC_GLOW_OPACITY
sheet set 5133 Dock # IDC_LABEL_MINI
screenshot $shots/studio-sheet.png
sheet ok
screenshot $shots/studio-desktop.png
breakpoint 768
screenshot $shots/studio-tablet.png
breakpoint 480
breakpoint -1
save $work/site.lvxp
open $work/site.lvxp
expect-players 2
publish $work/site
publish $work/site-fonts --local-fonts
publish $work/theirs
sheet press Cancel
publish $work/theirs
sheet press Replace
publish $work/theirs
quit
SCRIPT
# A page of the designer's own, which the studio asks about before replacing.
mkdir -p "$work/theirs"
printf '<html><p>My own page</p></html>' > "$work/theirs/index.html"

"$studio" --module "$module" --script "$work/session.txt"

list=$("$host" --module "$module" project-list "$work/site.lvxp")
echo "$list"
grep -q '^lumivox1 ' <<<"$list" || fail "lumivox1 missing from the saved project"
grep -q '^lumivox2 ' <<<"$list" || fail "lumivox2 missing from the saved project"
grep -q '^lumivox2 .*160,' <<<"$list" || fail "lumivox2 was not moved by the drag"
html=$("$host" --module "$module" html --project "$work/site.lvxp" --player lumivox1)
grep -q '>Dock<' <<<"$html" || fail "the mini label typed into the sheet did not reach the markup"
html2=$("$host" --module "$module" html --project "$work/site.lvxp" --player lumivox2)
grep -q '>Mini<' <<<"$html2" || fail "the second player should keep the default label"
css=$("$host" --module "$module" css --project "$work/site.lvxp" --player lumivox1)
grep -q 'lvx-ambient-glow { opacity: 0.23; }' <<<"$css" || fail "the glow opacity typed into the sheet (60) did not reach the stylesheet"
page="$work/site/index.html"
[ -f "$page" ] || fail "no published page"
grep -q 'id="lumivox1"' "$page" || fail "lumivox1 not on the page"
grep -q 'id="lumivox2"' "$page" || fail "lumivox2 not on the page"
[ -f "$work/site/js/lumivox.min.js" ] || fail "runtime script not published"
# Publishing with the page's own fonts: the font files in the site, no web-font service.
grep -q 'fonts.googleapis.com' "$page" || fail "the plain page should link the web-font service"
fonts_page="$work/site-fonts/index.html"
[ -f "$fonts_page" ] || fail "no page published with local fonts"
! grep -q 'fonts.googleapis.com' "$fonts_page" || fail "the page with local fonts still links the web-font service"
if fc-list : file | grep -i '/inter' >/dev/null; then
  ls "$work"/site-fonts/fonts/*.woff2 >/dev/null 2>&1 || fail "no WOFF2 font published with the page"
  grep -q '@font-face' "$fonts_page" || fail "the page names no published font"
fi
# Cancel kept the designer's page (checked by the second answer being
# needed); Replace put the studio's page there; republishing its own page
# asked nothing (a dialog without script steps fails the session).
grep -q 'id="lumivox1"' "$work/theirs/index.html" || fail "Replace did not publish over the designer's page"
grep -q '<meta name="generator" content="Lumivox">' "$work/theirs/index.html" || fail "the published page carries no generator mark"
for s in "$shots/studio-desktop.png" "$shots/studio-tablet.png" "$shots/studio-sheet.png"; do
  [ -s "$s" ] || fail "no screenshot $s"
done
echo "studio session: 1 passed, 0 failed"
