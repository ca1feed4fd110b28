#!/usr/bin/env bash
# File > Publish: the site's two choices (the music keeps playing from page to
# page, a visitor who comes back finds the player where they left) reach the
# published pages, and the dialog keeps the last answers for the next publish.
set -euo pipefail
. "$(dirname "$0")/script_env.sh"

cat > "$work/dialog.txt" <<SCRIPT
insert
page-add tour Tour
insert
menu File > Publish
sheet set 7100 $work/both
sheet ok
menu File > Publish
sheet set 7100 $work/neither
sheet check 7102 0
sheet check 7103 0
sheet ok
menu File > Publish
sheet set 7100 $work/kept
sheet ok
menu File > Publish
sheet set 7100 $work/resume
sheet check 7103 1
sheet ok
menu File > Publish
sheet set 7100 $work/swap
sheet check 7102 1
sheet check 7103 0
sheet ok
quit
SCRIPT
"$studio" --module "$module" --script "$work/dialog.txt"

# The line the runtime reads on every page of the site, or none.
site_line() {
  local page=$1
  [ -f "$page" ] || fail "no page $page"
  grep -o '<meta name="lumivox-site" content="[^"]*">' "$page" || true
}
for site in both neither kept resume swap; do
  for page in index.html tour.html; do
    got=$(site_line "$work/$site/$page")
    case $site in
      both) want='<meta name="lumivox-site" content="swap resume">' ;;
      neither | kept) want='' ;;
      resume) want='<meta name="lumivox-site" content="resume">' ;;
      swap) want='<meta name="lumivox-site" content="swap">' ;;
    esac
    [ "$got" = "$want" ] || fail "$site/$page says '$got', not '$want'"
  done
done
echo "publish dialog: ok"
