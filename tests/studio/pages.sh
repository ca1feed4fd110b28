#!/usr/bin/env bash
# The studio's page list: pages added, designed in turn, renamed and removed,
# then the saved project and the published site checked with lumivox-host.
set -euo pipefail
. "$(dirname "$0")/script_env.sh"

cat > "$work/pages.txt" <<SCRIPT
insert
page-add tour Tour & more
expect-page tour.html
expect-players 0
insert
insert
expect-players 2
page 0
expect-players 1
expect-page index.html
page-rename home Home page
expect-page home.html
page 1
expect-players 2
save $work/site.lvxp
publish $work/site
page 0
page-remove
expect-page tour.html
expect-players 2
save $work/two.lvxp
quit
SCRIPT

"$studio" --module "$module" --script "$work/pages.txt"

list=$("$host" --module "$module" project-list "$work/site.lvxp")
echo "$list"
grep -q '^page home.html  "Home page"' <<<"$list" || fail "the renamed first page is not in the saved project"
grep -q '^page tour.html  "Tour & more"' <<<"$list" || fail "the added page is not in the saved project"
[ "$(grep -c '^lumivox' <<<"$list")" = 3 ] || fail "the project should hold three players over its two pages"
grep -q 'aria-current="page">Tour &amp; more</a>' "$work/site/tour.html" || fail "tour.html is not published with its navigation"
grep -q 'href="home.html" aria-current="page"' "$work/site/home.html" || fail "home.html is not published"
after=$("$host" --module "$module" project-list "$work/two.lvxp")
[ "$(grep -c '^page ' <<<"$after")" = 1 ] || fail "the removed page is still saved"
echo "pages: ok"
