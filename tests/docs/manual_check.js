// The manual against the app: every "Menu › Item" it names is in the studio's
// menus, every shortcut it names is one the studio answers (a shortcut beside a
// menu item is that item's), the Publish dialog's choices are named as the
// dialog names them, the pictures it shows exist, and no code block wraps or
// runs past the printed page's text width.
//   node manual_check.js --source REPO
'use strict';
const fs = require('fs');
const path = require('path');

const SKIP = 77;
const repo = path.resolve(process.argv[process.argv.indexOf('--source') + 1]);
const manualFile = path.join(repo, 'docs', 'manual.html');
const manual = fs.readFileSync(manualFile, 'utf8');
const studioSource = fs.readFileSync(path.join(repo, 'host', 'studio', 'studio.cpp'), 'utf8');
const canvasSource = fs.readFileSync(path.join(repo, 'host', 'studio', 'canvas.cpp'), 'utf8');
const failures = [];

// What a label shows: no mnemonic mark, no accelerator, no trailing dots.
const shown = (label) => label.replace(/&(.)/g, '$1').split('\\t')[0];
const bare = (label) => label.replace(/\.\.\.$/, '').trim();

// The studio's menus as a tree: each menu's items in order, an item that opens
// a submenu with the submenu's variable, and each item's command id.
function studioMenus() {
  const items = new Map();
  const appended = /(\w+)->Append(SubMenu|CheckItem)?\(\s*([\w:]+),\s*"([^"]+)"/g;
  for (const m of studioSource.matchAll(appended)) {
    const [, menu, kind, first, label] = m;
    if (!items.has(menu)) items.set(menu, []);
    items.get(menu).push({ label: bare(shown(label)), id: kind === 'SubMenu' ? null : first,
      submenu: kind === 'SubMenu' ? first : null });
  }
  const menus = new Map();
  for (const m of studioSource.matchAll(/bar->Append\((\w+),\s*"([^"]+)"\)/g)) menus.set(shown(m[2]), m[1]);
  return { items, menus };
}

// A shortcut as one spelling: modifiers in a fixed order, the key in lower case
// under one name ("Ctrl++" and "Ctrl+plus", "Esc" and "Escape" are one).
const KEY_NAMES = { plus: '+', minus: '-', enter: 'return', esc: 'escape', del: 'delete' };
const MODIFIERS = ['ctrl', 'alt', 'shift'];
function parseShortcut(text) {
  const m = /^((?:(?:ctrl|alt|shift)\+)*)(.+)$/i.exec(text.trim());
  const mods = m[1].toLowerCase().split('+').filter(Boolean);
  let key = m[2].toLowerCase();
  key = KEY_NAMES[key] || key;
  const ordered = MODIFIERS.filter((x) => mods.includes(x));
  return { mods: ordered, key, spelling: [...ordered, key].join('+') };
}

// Key codes of the toolkit that the extra accelerator entries use.
const WX_KEYS = { WXK_NUMPAD_ADD: '+', WXK_NUMPAD_SUBTRACT: '-', WXK_NUMPAD0: '0', WXK_DELETE: 'delete',
  WXK_RETURN: 'return', WXK_ESCAPE: 'escape', WXK_F1: 'f1' };

// Every shortcut the studio's window answers, with the command ids it runs:
// the menus' accelerators (after the tab of a label) and the extra table.
function acceleratorTable() {
  const table = new Map();
  const add = (spelling, id) => {
    if (!table.has(spelling)) table.set(spelling, new Set());
    table.get(spelling).add(id);
  };
  for (const m of studioSource.matchAll(/Append(?:CheckItem)?\(\s*([\w:]+),\s*"[^"]*\\t([^"]+)"/g))
    add(parseShortcut(m[2]).spelling, m[1]);
  const extra = /\{\s*(wxACCEL_[\w |]+?),\s*('[^']+'|WXK_\w+),\s*([\w:]+)\s*\}/g;
  for (const m of studioSource.matchAll(extra)) {
    const mods = MODIFIERS.filter((x) => m[1].includes('wxACCEL_' + x.toUpperCase()));
    const key = m[2].startsWith("'") ? m[2].slice(1, -1).toLowerCase() : WX_KEYS[m[2]];
    if (!key) failures.push(`the accelerator key ${m[2]} is not known to this check`);
    else add([...mods, key].join('+'), m[3]);
  }
  return table;
}

// Keys the canvas answers itself, outside the accelerator table, and the code
// that shows it does; a modifier alone is one held with the pointer.
const CANVAS_KEYS = {
  escape: /WXK_ESCAPE/, tab: /WXK_TAB/, 'shift+tab': /WXK_TAB[\s\S]*SelectNext\(e\.ShiftDown\(\)\)/,
  return: /WXK_RETURN/, shift: /ShiftDown\(\)/, alt: /DragTo\(page, e\.AltDown\(\)\)/,
  ctrl: /ControlDown\(\) && e\.GetWheelAxis/,
};

// A menu path ("Edit", "Align", "Left Edges") to the item, or an error.
function findItem(tree, parts) {
  let menu = tree.menus.get(parts[0]);
  if (!menu) return { error: `the menu ${parts[0]}, which the studio does not have` };
  let item = null;
  for (const part of parts.slice(1)) {
    if (!menu) return { error: `${parts.join(' › ')}; ${item.label} opens no submenu` };
    const labels = tree.items.get(menu) || [];
    item = labels.find((l) => l.label === bare(part));
    if (!item) return { error: `${parts.join(' › ')}; it holds: ${labels.map((l) => l.label).join(', ')}` };
    menu = item.submenu;
  }
  return { item };
}

function checkMenus(text) {
  const tree = studioMenus();
  if (tree.menus.size === 0) failures.push('no menus found in host/studio/studio.cpp');
  const named = [...text.matchAll(/(\w+((?: › [^,.;:()<›]+?)+))(?:\.\.\.)?(?=<\/b>)/g)];
  if (named.length === 0) failures.push('the manual names no menu item');
  for (const m of named) {
    const found = findItem(tree, m[1].split(' › '));
    if (found.error) failures.push(`the manual names ${found.error}`);
  }
}

function checkShortcuts(text) {
  const tree = studioMenus();
  const table = acceleratorTable();
  if (table.size === 0) failures.push('no accelerators found in host/studio/studio.cpp');
  const named = [...text.matchAll(/<kbd>([^<]+)<\/kbd>/g)].map((m) => m[1]);
  if (named.length === 0) failures.push('the manual names no shortcut');
  for (const name of named) {
    const s = parseShortcut(name);
    const command = s.mods.includes('ctrl') || s.mods.includes('alt') || /^f\d+$/.test(s.key) || s.key === 'delete';
    if (command && !MODIFIERS.includes(s.key)) {
      if (!table.has(s.spelling)) failures.push(`the manual names the shortcut ${name}, which the studio does not have`);
    } else if (!CANVAS_KEYS[s.spelling]) {
      failures.push(`the manual names the key ${name}, which this check does not know`);
    } else if (!CANVAS_KEYS[s.spelling].test(canvasSource)) {
      failures.push(`the manual names the key ${name}, which the canvas does not answer`);
    }
  }
  // Written as plain text, a shortcut would escape the checks above.
  const plain = text.replace(/<kbd>[^<]*<\/kbd>/g, '');
  for (const m of plain.matchAll(/\b(?:Ctrl|Alt|Shift)\+[^\s<),;]+|\bF\d{1,2}\b/g))
    failures.push(`the manual names the shortcut "${m[0]}" outside <kbd>, where it is not checked`);
  // A shortcut in brackets right after a menu item is that item's own.
  const beside = /<b>((?:\w+ › )*)([^<›]+?)(?:\.\.\.)?<\/b>\s*\(((?:[^()<]|<(?!\/?kbd)[^>]*>|<kbd>[^<]*<\/kbd>)*)\)/g;
  for (const m of text.matchAll(beside)) {
    const keys = [...m[3].matchAll(/<kbd>([^<]+)<\/kbd>/g)].map((k) => k[1]);
    if (keys.length === 0) continue;
    const item = bare(m[2]);
    let ids;
    if (m[1]) {
      const found = findItem(tree, [...m[1].split(' › ').filter(Boolean), item]);
      ids = found.item ? [found.item.id] : [];
    } else {
      ids = [...tree.items.values()].flat().filter((l) => l.label === item).map((l) => l.id);
    }
    if (ids.length === 0) {
      failures.push(`the manual gives ${keys.join(', ')} for ${m[1]}${item}, which is no menu item`);
      continue;
    }
    for (const k of keys) {
      const runs = table.get(parseShortcut(k).spelling);
      if (!runs || !ids.some((id) => runs.has(id)))
        failures.push(`the manual gives ${k} for ${m[1]}${item}, which that shortcut does not run`);
    }
  }
}

function checkPublishDialog(text) {
  const prompts = fs.readFileSync(path.join(repo, 'host', 'studio', 'prompts.cpp'), 'utf8');
  const dialog = /bool AskPublish\([\s\S]*?\n\}/.exec(prompts);
  if (!dialog) return failures.push('the Publish dialog was not found in host/studio/prompts.cpp');
  for (const m of dialog[0].matchAll(/new wxCheckBox\([^"]*"([^"]+)"/g))
    if (!text.includes(`<b>${shown(m[1])}</b>`))
      failures.push(`the manual does not name the Publish dialog's "${shown(m[1])}" (in bold, as a label)`);
  const fonts = /<h3 id="fonts">[\s\S]*?<\/ul>/.exec(text);
  if (!fonts || !fonts[0].includes('--local-fonts'))
    failures.push('the Fonts section does not tell how fonts are published with the page');
}

function checkPictures() {
  for (const m of manual.matchAll(/<img[^>]*src="([^"]+)"/g))
    if (!fs.existsSync(path.join(repo, 'docs', m[1]))) failures.push(`the picture ${m[1]} does not exist`);
}

// The printed text width: A4 less the page's left and right margins.
const PRINTED_WIDTH_MM = 210 - 17 - 17;

async function checkCodeBlocks() {
  let chromium;
  try {
    chromium = require('../e2e/site').findChromium();
    require.resolve('playwright-core');
  } catch (e) {
    chromium = null;
  }
  if (!chromium) return false;
  const { chromium: engine } = require('playwright-core');
  const browser = await engine.launch({ executablePath: chromium, args: ['--no-first-run', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: Math.floor((PRINTED_WIDTH_MM * 96) / 25.4), height: 1000 } });
    await page.emulateMedia({ media: 'print' });
    await page.goto('file://' + manualFile);
    const blocks = await page.$$eval('pre', (all) =>
      all.map((pre) => ({
        start: pre.textContent.split('\n')[0],
        whiteSpace: getComputedStyle(pre).whiteSpace,
        over: pre.scrollWidth - pre.clientWidth,
      })));
    if (blocks.length === 0) failures.push('the manual shows no code block');
    for (const b of blocks) {
      if (b.whiteSpace !== 'pre') failures.push(`the code block "${b.start}" wraps (white-space: ${b.whiteSpace})`);
      if (b.over > 0) failures.push(`the code block "${b.start}" runs ${b.over}px past the printed page's text`);
    }
  } finally {
    await browser.close();
  }
  return true;
}

(async () => {
  // Lines break where the source wraps; the words are what counts.
  const text = manual.replace(/\s+/g, ' ').replace(/&rsaquo;/g, '›');
  checkMenus(text);
  checkShortcuts(text);
  checkPublishDialog(text);
  checkPictures();
  const browsed = await checkCodeBlocks();
  for (const f of failures) console.log('FAIL: ' + f);
  if (failures.length) process.exit(1);
  if (!browsed) {
    console.log('SKIP: Chromium or playwright-core is not installed: the code blocks were not checked');
    process.exit(SKIP);
  }
  console.log('manual: menus, shortcuts, Publish dialog, pictures and code blocks match');
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
