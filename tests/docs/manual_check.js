// The manual against the app: every "Menu › Item" it names is in the studio's
// menus, the Publish dialog's choices are named as the dialog names them, the
// pictures it shows exist, and no code block wraps or runs past the printed
// page's text width.
//   node manual_check.js --source REPO
'use strict';
const fs = require('fs');
const path = require('path');

const SKIP = 77;
const repo = process.argv[process.argv.indexOf('--source') + 1];
const manualFile = path.join(repo, 'docs', 'manual.html');
const manual = fs.readFileSync(manualFile, 'utf8');
const failures = [];

// What a label shows: no mnemonic mark, no accelerator.
const shown = (label) => label.replace(/&(.)/g, '$1').split('\\t')[0];

function studioMenus() {
  const source = fs.readFileSync(path.join(repo, 'host', 'studio', 'studio.cpp'), 'utf8');
  const items = new Map();
  for (const m of source.matchAll(/(\w+)->Append(?:SubMenu)?\(\s*[\w:]+,\s*"([^"]+)"/g)) {
    if (!items.has(m[1])) items.set(m[1], []);
    items.get(m[1]).push(shown(m[2]));
  }
  const menus = new Map();
  for (const m of source.matchAll(/bar->Append\((\w+),\s*"([^"]+)"\)/g)) menus.set(shown(m[2]), items.get(m[1]) || []);
  return menus;
}

function checkMenus(text) {
  const menus = studioMenus();
  if (menus.size === 0) failures.push('no menus found in host/studio/studio.cpp');
  const named = [...text.matchAll(/(\w+) › ([^,.;:()<]+?)(?:\.\.\.)?(?=<\/b>)/g)];
  if (named.length === 0) failures.push('the manual names no menu item');
  for (const m of named) {
    const [, menu, item] = m;
    const labels = menus.get(menu);
    if (!labels) {
      failures.push(`the manual names the menu ${menu}, which the studio does not have`);
      continue;
    }
    if (!labels.some((l) => l.replace(/\.\.\.$/, '') === item.trim()))
      failures.push(`the manual names ${menu} › ${item}; the ${menu} menu holds: ${labels.join(', ')}`);
  }
}

function checkPublishDialog(text) {
  const prompts = fs.readFileSync(path.join(repo, 'host', 'studio', 'prompts.cpp'), 'utf8');
  const dialog = /bool AskPublish\([\s\S]*?\n\}/.exec(prompts);
  if (!dialog) return failures.push('the Publish dialog was not found in host/studio/prompts.cpp');
  for (const m of dialog[0].matchAll(/new wxCheckBox\([^"]*"([^"]+)"/g))
    if (!text.includes(shown(m[1]))) failures.push(`the manual does not name the Publish dialog's "${shown(m[1])}"`);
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
  checkPublishDialog(text);
  checkPictures();
  const browsed = await checkCodeBlocks();
  for (const f of failures) console.log('FAIL: ' + f);
  if (failures.length) process.exit(1);
  if (!browsed) {
    console.log('SKIP: Chromium or playwright-core is not installed: the code blocks were not checked');
    process.exit(SKIP);
  }
  console.log('manual: menus, Publish dialog, pictures and code blocks match');
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
