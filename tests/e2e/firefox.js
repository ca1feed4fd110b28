// Firefox ESR for the browser tests: launched by puppeteer-core over WebDriver BiDi (no driver or
// browser download), with a page that offers the part of Playwright's page interface the tests
// use, with Playwright's argument shapes and return values, so that a test runs unchanged here
// and in Chromium on playwright-core.
//
// Known differences: puppeteer runs every evaluate with a user activation, so a Firefox page has
// the sticky activation of a clicked page from its first evaluate on; isMobile gives no mobile
// viewport (Firefox reads no meta viewport here) and hasTouch leaves maxTouchPoints at 0.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// Headless Firefox has no sound server here: without the mock audio context the real one fails
// to open, and Firefox then ends each track about two seconds early. Audible playback without a
// gesture is allowed (0), as Chromium's --autoplay-policy flag does.
const PREFS = {
  'media.autoplay.default': 0,
  'media.cubeb.force_mock_context': true,
  'browser.shell.checkDefaultBrowser': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
};

const DEFAULT_TIMEOUT = 30000;
const DEFAULT_VIEWPORT = { width: 1280, height: 720 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Starts Firefox with a fresh profile (and home folder, which Firefox also writes to) in a
 * temporary folder that close() removes; prefs override the suite's. System access lets
 * emulateMedia() set the per-tab media overrides that WebDriver BiDi does not offer; the pages
 * are the tests' own.
 */
async function launchFirefox(executablePath, prefs = {}) {
  // puppeteer-core is an ES module: require() takes it only from Node.js 20.19 on, import() everywhere.
  const { default: puppeteer } = await import('puppeteer-core');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-firefox-'));
  const profile = path.join(dir, 'profile');
  const home = path.join(dir, 'home');
  fs.mkdirSync(profile);
  fs.mkdirSync(home);
  try {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath,
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: { ...PREFS, ...prefs },
      args: ['--remote-allow-system-access'],
      env: { ...process.env, HOME: home, MOZ_CRASHREPORTER_DISABLE: '1' },
      defaultViewport: null,
    });
    return new FirefoxBrowser(browser, dir);
  } catch (e) {
    fs.rmSync(dir, { recursive: true, force: true });
    throw e;
  }
}

class FirefoxBrowser {
  #browser;
  #dir;
  #chrome = null;

  constructor(browser, dir) {
    this.#browser = browser;
    this.#dir = dir;
  }

  version() {
    return this.#browser.version();
  }

  /** A page in a context of its own, as Playwright's browser.newPage() gives. */
  async newPage(options = {}) {
    // A device descriptor of Playwright's spreads in as options; its browser type means nothing
    // to a page there either.
    const { viewport = DEFAULT_VIEWPORT, deviceScaleFactor, isMobile, hasTouch, reducedMotion, colorScheme,
      forcedColors, userAgent, screen, defaultBrowserType, ...rest } = options;
    const unknown = Object.keys(rest);
    if (unknown.length) throw new Error('newPage option not supported in Firefox: ' + unknown.join(', '));
    const context = await this.#browser.createBrowserContext();
    const page = new FirefoxPage(await context.newPage(), context, this);
    await page._setViewport(viewport, { deviceScaleFactor, isMobile });
    if (userAgent) await page._page.setUserAgent(userAgent);
    if (screen) {
      await this.#browser.connection.send('emulation.setScreenSettingsOverride', {
        screenArea: { width: screen.width, height: screen.height }, contexts: [page._page.mainFrame()._id],
      });
    }
    await page._override({ hasTouch, reducedMotion, colorScheme, forcedColors });
    return page;
  }

  async close() {
    try {
      await this.#browser.close();
    } finally {
      fs.rmSync(this.#dir, { recursive: true, force: true });
    }
  }

  // Runs a function in the browser's own (chrome) window, with the BiDi connection.
  async _chromeCall(fn, ...args) {
    const connection = this.#browser.connection;
    if (!this.#chrome) {
      const { result } = await connection.send('browsingContext.getTree', { 'moz:scope': 'chrome' });
      this.#chrome = result.contexts[0].context;
    }
    const { result } = await connection.send('script.callFunction', {
      target: { context: this.#chrome },
      functionDeclaration: String(fn),
      arguments: args.map((value) => ({ type: 'string', value: JSON.stringify(value) })),
      awaitPromise: true,
    });
    if (result.type === 'exception') throw new Error(result.exceptionDetails.text);
    return result.result.value;
  }
}

// Playwright's names for console message types where puppeteer's differ.
const CONSOLE_TYPES = { warn: 'warning', verbose: 'debug' };

class ConsoleMessage {
  #msg;
  constructor(msg) { this.#msg = msg; }
  type() { return CONSOLE_TYPES[this.#msg.type()] || this.#msg.type(); }
  text() { return this.#msg.text(); }
  args() { return this.#msg.args(); }
  location() {
    const l = this.#msg.location() || {};
    return { url: l.url || '', lineNumber: l.lineNumber || 0, columnNumber: l.columnNumber || 0 };
  }
}

// One wrapper per request and response, so that the objects of different events compare equal
// as Playwright's do.
const wrapped = new WeakMap();
const wrap = (obj, Kind) => {
  if (!obj) return null;
  if (!wrapped.has(obj)) wrapped.set(obj, new Kind(obj));
  return wrapped.get(obj);
};

class Request {
  #req;
  constructor(req) { this.#req = req; }
  url() { return this.#req.url(); }
  method() { return this.#req.method(); }
  headers() { return this.#req.headers(); }
  postData() { return this.#req.postData() ?? null; }
  resourceType() { return this.#req.resourceType(); }
  isNavigationRequest() { return this.#req.isNavigationRequest(); }
  failure() { return this.#req.failure(); }
  redirectedFrom() { return wrap(this.#req.redirectChain().at(-1), Request); }
  async response() { return wrap(this.#req.response(), Response); }
}

class Response {
  #res;
  constructor(res) { this.#res = res; }
  url() { return this.#res.url(); }
  status() { return this.#res.status(); }
  statusText() { return this.#res.statusText(); }
  ok() { return this.#res.ok(); }
  headers() { return this.#res.headers(); }
  request() { return wrap(this.#res.request(), Request); }
  async body() { return Buffer.from(await this.#res.content()); }
  async text() { return (await this.body()).toString('utf8'); }
  async json() { return JSON.parse(await this.text()); }
}

// Firefox reports every script error of a page as a JavaScript log entry, which puppeteer turns
// into a page error: uncaught exceptions ("TypeError: ...", "Uncaught (in promise) ...") and
// also the notices that Chromium writes to the console (a blocked cross-origin load, a media
// file that failed). Playwright's page error is the first kind, with name and message apart;
// the notices go to console listeners as errors, located where the stack or the text says.
const UNCAUGHT = /^(?:Uncaught \(in promise\) |uncaught exception: )?(?:([A-Z][A-Za-z]*): )?([\s\S]*)$/;

function pageError(e) {
  const m = UNCAUGHT.exec(e.message);
  const error = new Error(m[2]);
  error.name = m[1] || 'Error';
  error.stack = error.name + ': ' + m[2] + '\n' + (e.stack || '').split('\n').slice(e.message.split('\n').length).join('\n');
  return error;
}

const isUncaught = (e) => /^(?:Uncaught \(in promise\) |uncaught exception: |[A-Z][A-Za-z]*: )/.test(e.message);

class NoticeMessage {
  #e;
  constructor(e) { this.#e = e; }
  type() { return 'error'; }
  text() { return this.#e.message; }
  args() { return []; }
  location() {
    const m = /\((.*):(\d+):(\d+)\)$/m.exec((this.#e.stack || '').split('\n').slice(this.#e.message.split('\n').length).join('\n'));
    if (m) return { url: m[1], lineNumber: m[2] - 1, columnNumber: m[3] - 1 };
    // A notice about a load has no stack; it is located at the address it names, as Chromium's are.
    const named = /https?:\/\/[^\s"'“”<>]+?(?=[.,)]?(?:\s|$|[“”"']))/.exec(this.#e.message);
    return { url: named ? named[0] : '', lineNumber: 0, columnNumber: 0 };
  }
}

// Page events as Playwright names and shapes them: for each, puppeteer's events that feed it and
// what a listener gets (nothing where the event is not for this listener).
const EVENTS = {
  pageerror: { pageerror: (e) => (isUncaught(e) ? pageError(e) : undefined) },
  console: { console: (msg) => new ConsoleMessage(msg), pageerror: (e) => (isUncaught(e) ? undefined : new NoticeMessage(e)) },
  request: { request: (req) => wrap(req, Request) },
  requestfailed: { requestfailed: (req) => wrap(req, Request) },
  requestfinished: { requestfinished: (req) => wrap(req, Request) },
  response: { response: (res) => wrap(res, Response) },
  load: { load: () => null },
  domcontentloaded: { domcontentloaded: () => null },
  close: { close: () => null },
};

// Runs in the page: whether the first element for a selector can take a pointer action now, as
// Playwright's checks decide it (attached, visible, stable for two frames, enabled, and the one
// that the pointer would hit), and the point to act on.
async function actionable(selector, { enabled, hit, position, force }) {
  const el = document.querySelector(selector);
  if (!el) return { wait: 'waiting for ' + selector };
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const rect = () => el.getBoundingClientRect();
  if (!force) {
    const visible = (r) => r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
    if (!visible(rect())) return { wait: 'element is not visible' };
    if (enabled && (el.disabled || el.closest('fieldset[disabled]') || el.getAttribute('aria-disabled') === 'true')) {
      return { wait: 'element is not enabled' };
    }
  }
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  let r = rect();
  if (r.left < 0 || r.top < 0 || r.right > vw || r.bottom > vh) {
    el.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
  }
  await frame();
  r = rect();
  await frame();
  const again = rect();
  if (!force && (r.x !== again.x || r.y !== again.y || r.width !== again.width || r.height !== again.height)) {
    return { wait: 'element is not stable' };
  }
  const x = again.x + (position ? position.x : again.width / 2);
  const y = again.y + (position ? position.y : again.height / 2);
  if (!force && hit) {
    const top = document.elementFromPoint(x, y);
    if (!top || (top !== el && !el.contains(top))) {
      return { wait: (top ? top.outerHTML.slice(0, 80) : 'nothing') + ' intercepts pointer events' };
    }
  }
  return { x, y };
}

// Runs in the page: Playwright's fill, which sets the whole value in one input event.
function fillElement(el, value) {
  const direct = ['color', 'date', 'time', 'datetime-local', 'month', 'range', 'week'];
  const refused = ['checkbox', 'radio', 'file', 'button', 'submit', 'reset', 'image', 'hidden'];
  if (el instanceof HTMLInputElement) {
    const type = (el.getAttribute('type') || 'text').toLowerCase();
    if (refused.includes(type)) throw new Error('Input of type "' + type + '" cannot be filled');
    if (type === 'number' && value.trim() !== '' && Number.isNaN(Number(value))) throw new Error('Cannot type text into input[type=number]');
    if (direct.includes(type)) {
      el.focus();
      el.value = value;
      if (el.value !== value) throw new Error('Malformed value');
      el.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
      return;
    }
  } else if (!(el instanceof HTMLTextAreaElement) && !el.isContentEditable) {
    throw new Error('Element is not an <input>, <textarea> or [contenteditable] element');
  }
  if (el.readOnly) throw new Error('Element is not editable');
  el.focus();
  if (el.isContentEditable) {
    const range = document.createRange();
    range.selectNodeContents(el);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  } else {
    el.select();
  }
  if (value) document.execCommand('insertText', false, value);
  else document.execCommand('delete', false, null);
}

// Runs in the page: Playwright's selectOption; strings match an option's value or its label.
function selectOptions(select, wanted) {
  if (!(select instanceof HTMLSelectElement)) throw new Error('Element is not a <select> element');
  const options = [...select.options];
  const matches = (o, w) => (typeof w === 'string' ? o.value === w || o.label === w
    : (w.value === undefined || o.value === w.value) && (w.label === undefined || o.label === w.label) &&
      (w.index === undefined || o.index === w.index));
  const chosen = [];
  for (const w of wanted) {
    const o = options.find((opt) => matches(opt, w));
    if (!o) return null;
    if (!chosen.includes(o)) chosen.push(o);
    if (!select.multiple) break;
  }
  for (const o of options) o.selected = chosen.includes(o);
  select.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return chosen.map((o) => o.value);
}

class FirefoxPage {
  #page;
  #context;
  #browser;
  #viewport = null;
  #timeout = DEFAULT_TIMEOUT;
  #listeners = new Map();
  #deviceOptions = {};

  constructor(page, context, browser) {
    this.#page = page;
    this.#context = context;
    this.#browser = browser;
    page.setDefaultTimeout(DEFAULT_TIMEOUT);
    const pptr = page;
    const keyboard = pptr.keyboard;
    const mouse = pptr.mouse;
    // Playwright writes key chords as "Shift+Tab"; puppeteer presses one key at a time.
    const chord = (key) => {
      const parts = key.split('+');
      const keys = [];
      for (let i = 0; i < parts.length; i++) {
        if (parts[i] === '' && i + 1 < parts.length) { keys.push('+'); i++; } else keys.push(parts[i]);
      }
      return keys.map((k) => (k === 'ControlOrMeta' ? 'Control' : k));
    };
    this.keyboard = {
      async press(key, { delay = 0 } = {}) {
        const keys = chord(key);
        const main = keys.pop();
        for (const k of keys) await keyboard.down(k);
        await keyboard.press(main, { delay });
        for (const k of keys.reverse()) await keyboard.up(k);
      },
      type: (text, { delay = 0 } = {}) => keyboard.type(text, { delay }),
      down: (key) => keyboard.down(key),
      up: (key) => keyboard.up(key),
      insertText: (text) => pptr.evaluate((t) => { document.execCommand('insertText', false, t); }, text),
    };
    this.mouse = {
      click: (x, y, { button, clickCount, delay } = {}) => mouse.click(x, y, { button, count: clickCount, delay }),
      dblclick: (x, y, { button, delay } = {}) => mouse.click(x, y, { button, count: 2, delay }),
      move: (x, y, { steps } = {}) => mouse.move(x, y, { steps }),
      down: ({ button, clickCount } = {}) => mouse.down({ button, clickCount }),
      up: ({ button, clickCount } = {}) => mouse.up({ button, clickCount }),
      wheel: (deltaX, deltaY) => mouse.wheel({ deltaX, deltaY }),
    };
  }

  on(event, handler) {
    if (!EVENTS[event]) throw new Error('page event not supported in Firefox: ' + event);
    const subscriptions = Object.entries(EVENTS[event]).map(([source, shape]) => {
      const listener = (value) => {
        const shaped = shape(value);
        if (shaped !== undefined) handler(shaped === null ? undefined : shaped);
      };
      this.#page.on(source, listener);
      return [source, listener];
    });
    const key = event + '\n';
    if (!this.#listeners.has(handler)) this.#listeners.set(handler, new Map());
    const byEvent = this.#listeners.get(handler);
    byEvent.set(key, [...(byEvent.get(key) || []), ...subscriptions]);
    return this;
  }

  once(event, handler) {
    const one = (value) => { this.off(event, one); handler(value); };
    return this.on(event, one);
  }

  off(event, handler) {
    const byEvent = this.#listeners.get(handler);
    const key = event + '\n';
    for (const [source, listener] of (byEvent && byEvent.get(key)) || []) this.#page.off(source, listener);
    if (byEvent) byEvent.delete(key);
    return this;
  }

  removeListener(event, handler) { return this.off(event, handler); }

  setDefaultTimeout(ms) {
    this.#timeout = ms;
    this.#page.setDefaultTimeout(ms);
  }

  async goto(url, { waitUntil = 'load', timeout = this.#timeout } = {}) {
    const until = { load: 'load', domcontentloaded: 'domcontentloaded', networkidle: 'networkidle0', commit: 'load' }[waitUntil];
    return wrap(await this.#page.goto(url, { waitUntil: until, timeout }), Response);
  }

  async reload({ waitUntil = 'load', timeout = this.#timeout } = {}) {
    const until = { load: 'load', domcontentloaded: 'domcontentloaded', networkidle: 'networkidle0', commit: 'load' }[waitUntil];
    return wrap(await this.#page.reload({ waitUntil: until, timeout }), Response);
  }

  url() { return this.#page.url(); }
  title() { return this.#page.title(); }
  content() { return this.#page.content(); }
  isClosed() { return this.#page.isClosed(); }

  evaluate(fn, arg) { return this.#page.evaluate(fn, arg); }
  evaluateHandle(fn, arg) { return this.#page.evaluateHandle(fn, arg); }

  // Playwright's wait ends with the error that the function throws; puppeteer's would leave it
  // uncaught in the page, as a page error, and go on polling. The argument goes in as JSON.
  async waitForFunction(fn, arg, { timeout = this.#timeout, polling = 'raf' } = {}) {
    if (typeof fn !== 'function') return this.#page.waitForFunction(fn, { timeout, polling }, arg);
    const call = '(' + fn + ')(' + (arg === undefined ? '' : JSON.stringify(arg)) + ')';
    const guarded = '(() => { try { const value = ' + call + '; return value ? { value } : false; } ' +
      'catch (e) { return { error: e && e.message !== undefined ? e.message : String(e) }; } })()';
    const result = await this.#page.waitForFunction(guarded, { timeout, polling });
    try {
      const error = await result.evaluate((r) => r.error);
      if (error !== undefined) throw new Error(error);
      return await result.evaluateHandle((r) => r.value);
    } finally {
      await result.dispose();
    }
  }

  waitForTimeout(ms) { return sleep(ms); }

  async waitForSelector(selector, { state = 'visible', timeout = this.#timeout } = {}) {
    const handle = await this.waitForFunction(([sel, st]) => {
      const el = document.querySelector(sel);
      const r = el && el.getBoundingClientRect();
      const visible = !!el && r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
      const ok = { attached: !!el, detached: !el, visible, hidden: !visible }[st];
      return ok && (st === 'attached' || st === 'visible' ? el : true);
    }, [selector, state], { timeout });
    if (state === 'attached' || state === 'visible') return handle;
    await handle.dispose();
    return null;
  }

  $eval(selector, fn, arg) { return this.#page.$eval(selector, fn, arg); }
  $$eval(selector, fn, arg) { return this.#page.$$eval(selector, fn, arg); }

  async #pointerTarget(selector, { timeout = this.#timeout, position, force = false, enabled = true, hit = true }) {
    const deadline = Date.now() + timeout;
    let last = '';
    for (;;) {
      const r = await this.#page.evaluate(actionable, selector, { enabled, hit, position, force });
      if (!r.wait) return r;
      last = r.wait;
      if (Date.now() >= deadline) throw new Error('Timeout ' + timeout + 'ms exceeded: ' + selector + ': ' + last);
      await sleep(50);
    }
  }

  async #withModifiers(modifiers = [], action) {
    const keys = modifiers.map((k) => (k === 'ControlOrMeta' ? 'Control' : k));
    for (const k of keys) await this.#page.keyboard.down(k);
    try {
      await action();
    } finally {
      for (const k of keys.reverse()) await this.#page.keyboard.up(k);
    }
  }

  async click(selector, { button, clickCount, delay, position, modifiers, force, timeout, trial } = {}) {
    const { x, y } = await this.#pointerTarget(selector, { timeout, position, force });
    if (trial) return;
    await this.#withModifiers(modifiers, () => this.mouse.click(x, y, { button, clickCount, delay }));
  }

  dblclick(selector, options = {}) {
    return this.click(selector, { ...options, clickCount: 2 });
  }

  async hover(selector, { position, modifiers, force, timeout, trial } = {}) {
    const { x, y } = await this.#pointerTarget(selector, { timeout, position, force, enabled: false });
    if (trial) return;
    await this.#withModifiers(modifiers, () => this.mouse.move(x, y));
  }

  async focus(selector, { timeout = this.#timeout } = {}) {
    const handle = await this.waitForFunction((sel) => document.querySelector(sel), selector, { timeout });
    await handle.evaluate((el) => el.focus());
    await handle.dispose();
  }

  async press(selector, key, options = {}) {
    await this.focus(selector, options);
    await this.keyboard.press(key, options);
  }

  async fill(selector, value, { timeout = this.#timeout, force = false } = {}) {
    await this.#pointerTarget(selector, { timeout, force, hit: false });
    await this.#page.$eval(selector, fillElement, String(value));
  }

  async selectOption(selector, values, { timeout = this.#timeout } = {}) {
    const wanted = values === null || values === undefined ? [] : Array.isArray(values) ? values : [values];
    const deadline = Date.now() + timeout;
    for (;;) {
      const chosen = await this.#page.evaluate((sel) => !!document.querySelector(sel), selector) &&
        await this.#page.$eval(selector, selectOptions, wanted);
      if (chosen) return chosen;
      if (Date.now() >= deadline) throw new Error('Timeout ' + timeout + 'ms exceeded: selectOption ' + selector);
      await sleep(50);
    }
  }

  isVisible(selector) {
    return this.#page.evaluate((sel) => {
      const el = document.querySelector(sel);
      if (!el) return false;
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
    }, selector);
  }

  textContent(selector) { return this.#page.$eval(selector, (el) => el.textContent); }
  getAttribute(selector, name) { return this.#page.$eval(selector, (el, n) => el.getAttribute(n), name); }
  inputValue(selector) { return this.#page.$eval(selector, (el) => el.value); }

  viewportSize() { return this.#viewport && { ...this.#viewport }; }

  async _setViewport(viewport, { deviceScaleFactor = 1, isMobile = false } = {}) {
    this.#viewport = viewport && { width: viewport.width, height: viewport.height };
    this.#deviceOptions = { deviceScaleFactor, isMobile };
    if (viewport) await this.#page.setViewport({ ...this.#viewport, ...this.#deviceOptions });
  }

  /** Playwright's page.context(), for its network switch: setOffline() of this page's tab. */
  context() {
    const page = this.#page;
    return { setOffline: (offline) => page.setOfflineMode(offline) };
  }

  setViewportSize({ width, height }) {
    return this._setViewport({ width, height }, this.#deviceOptions);
  }

  /**
   * Playwright's emulateMedia: a missing option leaves its setting alone, null ends the
   * emulation. Firefox keeps these as overrides of the tab's browsing context.
   */
  emulateMedia({ media, colorScheme, reducedMotion, forcedColors, ...rest } = {}) {
    const unknown = Object.keys(rest).filter((k) => rest[k] !== undefined);
    if (unknown.length) throw new Error('emulateMedia option not supported in Firefox: ' + unknown.join(', '));
    return this._override({ media, colorScheme, reducedMotion, forcedColors });
  }

  get _page() { return this.#page; }

  async _override(options) {
    const names = {
      media: ['mediumOverride', { screen: 'screen', print: 'print' }, ''],
      colorScheme: ['prefersColorSchemeOverride', { light: 'light', dark: 'dark' }, 'none'],
      reducedMotion: ['prefersReducedMotionOverride', { reduce: 'reduce', 'no-preference': 'no-preference' }, 'none'],
      forcedColors: ['forcedColorsOverride', { active: 'active', none: 'none' }, 'none'],
      hasTouch: ['touchEventsOverride', { true: 'enabled', false: 'none' }, 'none'],
    };
    const fields = {};
    for (const [option, value] of Object.entries(options)) {
      if (value === undefined) continue;
      const [field, values, off] = names[option];
      if (value !== null && !values[value]) throw new Error(option + ' not supported in Firefox: ' + value);
      fields[field] = value === null ? off : values[value];
    }
    if (!Object.keys(fields).length) return;
    const id = this.#page.mainFrame()._id;
    // A navigation may give the tab a new browsing context; the overrides are kept per tab and
    // set on each context the tab gets, before its document loads.
    await this.#browser._chromeCall((idText, fieldsText) => {
      const { NavigableManager } = ChromeUtils.importESModule('chrome://remote/content/shared/NavigableManager.sys.mjs');
      const context = NavigableManager.getBrowsingContextById(JSON.parse(idText));
      const fields = JSON.parse(fieldsText);
      const store = globalThis.lumivoxMediaOverrides || (globalThis.lumivoxMediaOverrides = new Map());
      store.set(context.browserId, { ...store.get(context.browserId), ...fields });
      if (!globalThis.lumivoxMediaObserver) {
        globalThis.lumivoxMediaObserver = {
          observe(attached) {
            const kept = attached.top === attached && store.get(attached.browserId);
            if (kept) for (const [field, value] of Object.entries(kept)) attached[field] = value;
          },
        };
        Services.obs.addObserver(globalThis.lumivoxMediaObserver, 'browsing-context-attached');
      }
      for (const [field, value] of Object.entries(fields)) context[field] = value;
      return true;
    }, id, fields);
  }

  addStyleTag(options) { return this.#page.addStyleTag(options); }
  addScriptTag(options) { return this.#page.addScriptTag(options); }

  async screenshot({ path: file, fullPage, clip, type, quality } = {}) {
    const shot = await this.#page.screenshot({ path: file, fullPage, clip, type, quality });
    return Buffer.from(shot);
  }

  async close() {
    if (!this.#page.isClosed()) await this.#page.close();
    await this.#context.close();
  }
}

module.exports = { launchFirefox, PREFS };
