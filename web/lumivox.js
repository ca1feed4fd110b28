/* Lumivox player runtime: one instance per player root, driven by the markup. */
(function (window) {
  'use strict';

  var document = window.document;
  var navigator = window.navigator || {};
  var sessionOwner = null;
  // Every player of the page, in page order: one plays at a time and their docks stack.
  var players = [];
  var room = null;
  // A playlist longer than this shows only the rows in and near its view (_drawCards); a shorter
  // one keeps all its cards in the page. OVERSCAN rows above and below the view keep a fast wheel
  // from showing empty space.
  var WINDOW_FROM = 200;
  var OVERSCAN = 6;
  var SVG = 'http://www.w3.org/2000/svg';
  // One 24-unit path per icon, stroked; an "F" in front fills the shape as well.
  var ICONS = {
    play: 'FM8 5v14l11-7z',
    pause: 'FM7 5h3v14H7zM14 5h3v14h-3z',
    prev: 'FM6 5v14M18 5 8 12l10 7z',
    next: 'FM18 5v14M6 5l10 7-10 7z',
    shuffle: 'M3 7h3c4 0 6 10 10 10h4M3 17h3c4 0 6-10 10-10h4M17 4l3 3-3 3M17 14l3 3-3 3',
    repeat: 'M4 12V9a3 3 0 0 1 3-3h13M17 3l3 3-3 3M20 12v3a3 3 0 0 1-3 3H4M7 21l-3-3 3-3',
    volume: 'M4 9h4l5-4v14l-5-4H4zM16.5 9a4 4 0 0 1 0 6M19 6a8 8 0 0 1 0 12',
    mute: 'M4 9h4l5-4v14l-5-4H4zM17 9l5 6M22 9l-5 6',
    playlist: 'M4 6h16M4 12h10M4 18h10M17 14v7l4-3.5z',
    mini: 'M3 5h18v14H3zM12 12h6v4h-6z',
    more: 'M5 12h.01M12 12h.01M19 12h.01',
    share: 'M10 14a5 5 0 0 0 7 0l3-3a5 5 0 0 0-7-7l-1 1M14 10a5 5 0 0 0-7 0l-3 3a5 5 0 0 0 7 7l1-1'
  };
  // The player's elements: each field and the class that its element has under the root.
  var PARTS = {
    shell: 'shell', glow: 'ambient-glow', cover: 'cover', artStage: 'art-stage', title: 'title', artist: 'artist',
    playBtn: 'play', prevBtn: 'prev', nextBtn: 'next', repeatBtn: 'repeat', shuffleBtn: 'shuffle', muteBtn: 'mute',
    playlistBtn: 'playlist-toggle', miniBtn: 'mini-toggle', progress: 'progress', volume: 'volume', current: 'current',
    duration: 'duration', trackGrid: 'track-grid', search: 'search', category: 'category'
  };
  // A cover that cannot load shows nothing (the disc or the card behind it) instead of the browser's
  // broken-image sign.
  var MEDIA_ACTIONS = ['play', 'pause', 'previoustrack', 'nexttrack', 'seekto'];
  var FALLBACK_COVER = 'data:image/svg+xml,%3Csvg xmlns="' + SVG + '"/%3E';

  /** Gives the system media controls the player's handlers, or takes them back (none given). */
  function setActions(session, handlers) {
    MEDIA_ACTIONS.forEach((name, k) => {
      // Browsers throw for actions they do not know instead of ignoring them.
      try { session.setActionHandler(name, handlers[k] || null); } catch (e) { /* unsupported */ }
    });
  }

  /** Minutes and zero-padded seconds, no hours: 3725 gives "62:05". */
  function formatTime(seconds) {
    if (!isFinite(seconds)) return '0:00';
    var s = Math.floor(seconds % 60);
    return Math.floor(seconds / 60) + ':' + (s < 10 ? '0' : '') + s;
  }

  /** Publishes a slider's fill as "--range-progress" for the stylesheet. */
  function setRangeFill(input) {
    if (!input) return;
    var min = Number(input.getAttribute('min') || 0);
    var max = Number(input.getAttribute('max') || 100);
    var value = Number(input.value || 0);
    var percent = (max === min ? 0 : (value - min) / (max - min) * 100) + '%';
    if (input._lvxFill !== percent) input.style.setProperty('--range-progress', input._lvxFill = percent);
  }

  function hasDuration(audio) {
    var d = audio.duration;
    return d > 0 && isFinite(d);
  }

  function toggleClass(el, name, on) {
    if (el) el.classList.toggle(name, on);
  }

  function setPressed(el, pressed) {
    toggleClass(el, 'active', pressed);
    setAttr(el, 'aria-pressed', '' + pressed);
  }

  /** Where a key sends the playback time on the progress slider; null for a key it leaves alone. */
  function seekKeyTarget(key, time, duration) {
    // The slider's own steps are a tenth of a percent: far too small to move through a song.
    var steps = { ArrowRight: 5, ArrowUp: 5, ArrowLeft: -5, ArrowDown: -5, PageUp: duration / 10, PageDown: -duration / 10 };
    return key in steps ? time + steps[key] : key === 'Home' ? 0 : key === 'End' ? duration : null;
  }

  /** Puts the icon into the button: in place of its glyph, or before the label of a pill. */
  function setIcon(el, name, keepLabel) {
    if (!el) return;
    var d = ICONS[name];
    var svg = document.createElementNS(SVG, 'svg');
    var path = svg.appendChild(document.createElementNS(SVG, 'path'));
    svg.setAttribute('viewBox', '0 0 24 24');
    svg.setAttribute('class', 'lvx-icon');
    svg.setAttribute('data-icon', name);
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('focusable', 'false');
    if (d.charAt(0) === 'F') path.setAttribute('fill', 'currentColor');
    path.setAttribute('d', d.replace('F', ''));
    if (!keepLabel) el.textContent = '';
    var old = el.querySelector('.lvx-icon');
    if (old) el.replaceChild(svg, old);
    else el.insertBefore(svg, el.firstChild);
  }

  // Both setters leave an unchanged value alone: several times a second while a track plays,
  // a write of the same text or attribute would still cost the browser a new style, layout and paint.
  function setAttr(el, name, value) {
    if (!el || el.getAttribute(name) === value) return;
    if (value == null) el.removeAttribute(name);
    else el.setAttribute(name, value);
  }

  function setText(el, text) {
    if (el && el.textContent !== text) el.textContent = text;
  }

  /**
   * Stacks the docks of the page from the bottom up, tells each how much room it has above for
   * its drawer, and keeps that much room at the end of the page so that nothing stays under them.
   */
  function layoutDocks() {
    var lift = 0;
    var top = null;
    for (var i = 0; i < players.length; i++) {
      // Every glow stands at the foot of the window, where the first player's dock is; a later
      // player's root paints over the earlier ones, so its glow would veil that dock.
      if (players[i].glow) players[i].glow.style.display = i ? 'none' : '';
      var shell = players[i].shell;
      if (!shell || !shell.getBoundingClientRect) continue;
      shell.style.marginBottom = lift ? lift + 'px' : '';
      var height = shell.offsetHeight;
      if (height) lift += height + 12;
      var rect = shell.getBoundingClientRect();
      var dock = players[i]._dock;
      if (dock) shell.style.setProperty('--lvx-above', Math.max(0, dock.getBoundingClientRect().top - 20) + 'px');
      if (height) top = top === null ? rect.top : Math.min(top, rect.top);
    }
    var end = pageEnd();
    if (!end) return;
    if (!room) {
      room = make('div', 'lvx-room');
      room.setAttribute('aria-hidden', 'true');
    }
    if (room.parentNode !== end || room.nextSibling) end.appendChild(room);
    var bottom = end === document.body ? window.innerHeight : end.getBoundingClientRect().bottom;
    room.style.height = top === null ? '0' : Math.max(0, bottom - top + 12) + 'px';
  }

  /**
   * The element whose end scrolls up above the docks: the body, or, on a page that does not
   * scroll itself (html or body with overflow hidden), the main part that scrolls in its place.
   */
  function pageEnd() {
    var body = document.body;
    if (!body) return null;
    var html = document.documentElement;
    var overflow = (el) => window.getComputedStyle(el).overflowY;
    // The body's overflow is the window's unless the html element has one of its own.
    var own = overflow(html);
    if (!/hidden|clip/.test(own === 'visible' ? overflow(body) : own)) return body;
    var parts = document.querySelectorAll('main, [role="main"], body > *, body > * > *');
    for (var i = 0; i < parts.length; i++) {
      if (/auto|scroll/.test(overflow(parts[i])) && parts[i].clientHeight) return parts[i];
    }
    return body;
  }

  /** A button of the script's own, with its accessible name. */
  function makeButton(className, label) {
    var button = make('button', className);
    button.type = 'button';
    setAttr(button, 'aria-label', label);
    return button;
  }

  function make(tag, className, text) {
    var el = document.createElement(tag);
    if (className) el.className = className;
    if (text != null) el.textContent = text;
    return el;
  }

  /** A playlist card without its track: the cover, the three texts and the six-bar wave. */
  function cardTemplate() {
    var card = makeButton('lvx-track-card');
    card.appendChild(make('img'));
    var info = card.appendChild(make('span', 'lvx-track-info'));
    info.appendChild(make('span', 'lvx-track-title'));
    info.appendChild(make('span', 'lvx-track-artist'));
    info.appendChild(make('span', 'lvx-track-tag'));
    var wave = card.appendChild(make('span', 'lvx-mini-wave'));
    wave.setAttribute('aria-hidden', 'true');
    for (var k = 0; k < 6; k++) wave.appendChild(make('i'));
    return card;
  }

  /**
   * The kept card of a track, built on its first render. The data buttons are read afresh for
   * every render, so what a card shows is compared with the track each time; only a difference
   * touches the card, which leaves its loaded cover and its layout alone.
   */
  function trackCard(player, index) {
    var track = player.getTrack(index);
    var entry = player.cards[index] && player.cards[index]._lvxCard;
    if (!entry) {
      var card = (player._cardTemplate || (player._cardTemplate = cardTemplate())).cloneNode(true);
      var img = card.firstChild;
      var texts = card.childNodes[1].childNodes;
      img.src = track.cover;
      img.alt = '';
      // The browser skips the closed drawer, where a lazy cover would wait for the opening: the
      // first cards, the ones the stylesheet always renders, load theirs with the page.
      if (index >= 40) img.setAttribute('loading', 'lazy');
      entry = card._lvxCard = {
        _card: card, _img: img, _title: texts[0], _artist: texts[1], _tag: texts[2], _cover: track.cover
      };
      // One click listener on the grid serves every card (_listenToGrid), found by this index.
      card._lvxIndex = index;
    }
    if (entry._cover !== track.cover) entry._img.src = entry._cover = track.cover;
    if (entry._titleText !== track.title) entry._title.textContent = entry._titleText = track.title;
    if (entry._artistText !== track.artist) entry._artist.textContent = entry._artistText = track.artist;
    var broken = player.broken[index];
    var tag = broken ? 'Unavailable' : track.duration ? track.category + ' / ' + track.duration : track.category;
    if (entry._tagText !== tag) entry._tag.textContent = entry._tagText = tag;
    // A card that was filtered out missed the track changes in between.
    var active = index === player.currentIndex;
    var className = 'lvx-track-card' + (active ? ' active' : '') + (broken ? ' is-unavailable' : '');
    if (entry._className !== className) {
      entry._card.className = entry._className = className;
      setAttr(entry._card, 'aria-current', active ? 'true' : null);
    }
    return entry._card;
  }

  /**
   * Makes the nodes the parent's only children, in this order. A browser pays for every node
   * that leaves or enters the page, so nodes already in place stay: a keystroke that keeps every
   * card moves none. Stamping marks the nodes of this render without a lookup table.
   */
  function placeChildren(parent, nodes, stamp) {
    var i;
    var child;
    for (i = 0; i < nodes.length; i++) nodes[i]._lvxStamp = stamp;
    var kept = 0;
    for (child = parent.firstChild; child; child = child.nextSibling) {
      if (child._lvxStamp === stamp) kept++;
    }
    var focused = document.activeElement;
    // Taking out the focused node would drop the focus, so it stays where it is.
    if (parent.childNodes.length - kept >= kept && !(focused && focused.parentNode === parent && focused._lvxStamp === stamp)) {
      // Emptying the parent at once is cheaper than taking most of its nodes out one by one.
      parent.textContent = '';
      var fragment = document.createDocumentFragment();
      for (i = 0; i < nodes.length; i++) fragment.appendChild(nodes[i]);
      parent.appendChild(fragment);
      return;
    }
    for (child = parent.firstChild; child;) {
      var next = child.nextSibling;
      if (child._lvxStamp !== stamp) parent.removeChild(child);
      child = next;
    }
    // What is left are nodes of this render; each missing one goes in before the first node
    // not yet matched, so the children before that node always equal the start of the list.
    child = parent.firstChild;
    for (i = 0; i < nodes.length; i++) {
      if (child === nodes[i]) child = child.nextSibling;
      else parent.insertBefore(nodes[i], child);
    }
  }

  function findRoot(selector) {
    try {
      return document.querySelector(selector);
    } catch (e) {
      // An element id that is not a CSS identifier (e.g. "1player") makes "#id" an invalid selector.
      return typeof selector === 'string' && selector.charAt(0) === '#'
        ? document.getElementById(selector.slice(1))
        : null;
    }
  }

  class Player {
    /** Builds the player inside the first element that matches the selector. */
    constructor(selector) {
      // What the player means to be, kept here and written to the page by _show(), never read back
      // from its classes. wantPlay: playback was asked for (by the visitor, the system's media
      // controls or a script), so the end of a track goes on to the next one.
      this.wantPlay = false;
      this.playing = false;
      this.drawerOpen = false;
      this.mini = false;
      // A phone's folded dock with all its controls shown ("More controls").
      this._expanded = false;
      this.shuffle = false;
      this.repeat = false;
      this.currentIndex = 0;
      // What destroy() takes back: [element, type, handler, options] and the observers.
      this._listeners = [];
      this._observers = [];
      this.tracks = [];
      // One card per track index, built when first shown and kept for every later render.
      this.cards = [];
      // Track indexes whose file failed to load; failures counts those in a row since the last start.
      this.broken = {};
      // Marked tracks that one round passed over (nextTrack); the next round tries them again.
      this.passed = {};
      this._failures = 0;
      // The messages of the failures in a row, said before the track that now plays.
      this._skipped = [];
      // A track that lost the network: whether it was playing and where ({ _resume, _time }).
      this._stall = null;
      this._retries = 0;
      this._retryTimer = null;
      this._renders = 0;
      // A long list's rows (_drawCards): measured from its first card once it shows.
      this._columns = 1;
      this._pitch = 0;
      this._gap = 0;
      // What the grid shows: the filters' texts (_filterData), the shown track indexes and their key,
      // whether only some rows are drawn, and the two spaces that stand for the others.
      this._texts = null;
      this._genres = null;
      this.shown = null;
      this._filterKey = null;
      this._windowed = false;
      this._spaces = null;
      this._cardTemplate = null;
      this._gridEvents = false;
      this._watcher = null;
      // The icon the play button shows, and the live region's and the scrolling drawer's timers.
      this._playIcon = null;
      this._noticeTimer = null;
      this._stillTimer = null;
      this._announce = false;
      // The visitor has played something, so that there is a place worth keeping (_keep).
      this._played = false;
      this._shareBtn = null;
      // Whether a track needs the gain stage and the page may read every file (_boost): asked once,
      // again after the data buttons change; null until then.
      this._loud = null;
      this.root = findRoot(selector);
      if (!this.root) return;

      var root = this.root;
      var find = (sel) => root.querySelector(sel);
      // A panel that lets nothing through needs no blur behind it, and without a graphics card the
      // browser would redo that blur whenever anything in the dock or the drawer changes.
      var glass = window.getComputedStyle ? window.getComputedStyle(root).getPropertyValue('--lvx-glass') : '';
      if (/^\s*(rgba\(([^,]+,){3}\s*1(\.0*)?\s*\)|#[0-9a-f]{6})\s*$/i.test(glass)) root.classList.add('is-opaque');
      for (var part in PARTS) this[part] = find('.lvx-' + PARTS[part]);
      this._drawer = find('.lvx-drawer');
      this._dock = find('.lvx-dock');
      this.audio = find('audio');
      // The list itself rather than an array of its elements: the browser then keeps no script
      // object per track that nobody uses.
      this.tracks = root.querySelectorAll('.lvx-track');
      // Edits of the data buttons reach the filters (_filterData), taken when they are next used.
      if (window.MutationObserver && this.tracks.length) {
        this._watcher = this._observe(new window.MutationObserver(() => {}));
        for (var t = 0, parent = null; t < this.tracks.length; t++) {
          if (this.tracks[t].parentNode === parent) continue;
          parent = this.tracks[t].parentNode;
          this._watcher.observe(parent, { attributes: true, subtree: true });
        }
      }
      this.emptyLabel = root.getAttribute('data-label-empty') || 'No matching tracks found.';
      this._stageTitle = this.artStage && this.artStage.getAttribute('title');
      this.lastVolume = this.volume ? Number(this.volume.value) : 0.78;
      // The playing track's measured gain as a factor of the visitor's level: audio.volume is their
      // level times this, and the slider shows audio.volume divided by it.
      this._scale = 1;
      // The graph that raises a track above its own level (_boost), and the waveform wanted now.
      this._ctx = this._amp = null;
      this._wave = '';

      // Two players with the same label would be two landmarks of one name.
      var label = this.shell && this.shell.getAttribute('aria-label');
      var same = 0;
      for (var i = 0; i < players.length; i++) if (players[i]._label === label) same++;
      this._label = label;
      if (label && same) this.shell.setAttribute('aria-label', label + ' ' + (same + 1));
      players.push(this);
      // One polite live region: track changes for screen readers, failures also on screen.
      this._notice = make('div', 'lvx-notice');
      this._notice.setAttribute('aria-live', 'polite');
      if (this._dock) this._dock.appendChild(this._notice);
      this._moreBtn = makeButton('lvx-icon-btn lvx-more', 'More controls');
      this._shareBtn = makeButton('lvx-icon-btn lvx-share', 'Copy link to this moment');
      var row = find('.lvx-control-row');
      if (row) row.append(this._shareBtn, this._moreBtn);
      var icons = [[this.shuffleBtn, 'shuffle'], [this.prevBtn, 'prev'], [this.playBtn, 'play'], [this.nextBtn, 'next'],
        [this.repeatBtn, 'repeat'], [this.muteBtn, 'volume'], [this._moreBtn, 'more'], [this._shareBtn, 'share']];
      for (var k = 0; k < icons.length; k++) setIcon(icons[k][0], icons[k][1]);
      setIcon(this.playlistBtn, 'playlist', true);
      setIcon(this.miniBtn, 'mini', true);
      if (this._drawer) {
        this._drawer.id = this._drawer.id || (root.id || 'lvx' + players.length) + '-drawer';
        setAttr(this.playlistBtn, 'aria-controls', this._drawer.id);
      }

      this.bind();
      this.buildCategories();
      this.loadTrack(0, false);
      if (this.audio && this.volume) this._setLevel(Number(this.volume.value));
      setRangeFill(this.progress);
      setRangeFill(this.volume);
      this._showVolume();
      this.setDrawer(false);
      if (window.ResizeObserver && this.shell) this._observe(new window.ResizeObserver(layoutDocks)).observe(this.shell);
      if (players.length === 1) window.addEventListener('resize', layoutDocks);
      layoutDocks();
      if (!site) startSite();
      this._cue();
      // Only changes after the first track are news.
      this._announce = true;
    }

    /** Adds a listener that destroy() removes again. */
    _listen(el, type, fn, options) {
      if (!el) return;
      el.addEventListener(type, fn, options);
      this._listeners.push([el, type, fn, options]);
    }

    /** Keeps an observer for destroy() to disconnect. */
    _observe(observer) {
      this._observers.push(observer);
      return observer;
    }

    /**
     * Ends the player for a page that takes it away: its audio stops, and its listeners, observers,
     * timers, system media controls and place among the page's docks go.
     */
    destroy() {
      var at = players.indexOf(this);
      if (at < 0) return;
      this._keep();
      players.splice(at, 1);
      this.wantPlay = false;
      if (this.audio) this.audio.pause();
      var l;
      while ((l = this._listeners.pop())) l[0].removeEventListener(l[1], l[2], l[3]);
      while (this._observers.length) this._observers.pop().disconnect();
      clearTimeout(this._noticeTimer);
      clearTimeout(this._stillTimer);
      clearTimeout(this._retryTimer);
      if (this._ctx) this._ctx.close();
      if (sessionOwner === this) {
        sessionOwner = null;
        var session = navigator.mediaSession;
        session.metadata = null;
        session.playbackState = 'none';
        setActions(session, []);
      }
      [this._notice, this._moreBtn, this._shareBtn].forEach((el) => el.remove());
      if (this.shell) {
        this.shell.style.marginBottom = '';
        this.shell.style.removeProperty('--lvx-above');
      }
      if (players.length) return layoutDocks();
      window.removeEventListener('resize', layoutDocks);
      if (room) room.remove();
    }

    /** The track of a data button, with defaults for missing attributes; null past the list. */
    getTrack(index) {
      var el = this.tracks[index];
      if (!el) return null;
      var get = (name, fallback) => el.getAttribute('data-' + name) || fallback || '';
      return {
        src: get('src'),
        title: get('title', 'Track'),
        artist: get('artist', 'Artist'),
        cover: get('cover'),
        category: get('category', get('genre', 'Audio')),
        glow: get('glow'),
        duration: get('duration'),
        gain: parseFloat(get('gain')) || 0,
        peaks: get('peaks')
      };
    }

    /** Appends one option per distinct genre, in code-unit order, after "All genres". */
    buildCategories() {
      if (!this.category) return;
      var seen = {};
      var names = [];
      for (var i = 0; i < this.tracks.length; i++) {
        var name = this.getTrack(i).category;
        if (name && !Object.prototype.hasOwnProperty.call(seen, name)) {
          seen[name] = true;
          names.push(name);
        }
      }
      names.sort();
      for (var j = 0; j < names.length; j++) {
        var option = make('option', '', names[j]);
        option.value = names[j];
        this.category.appendChild(option);
      }
    }

    /**
     * What the filters look at, per track: its lowercase title and artist (texts), and its genre
     * (genres). Read from the data buttons once and again after a change to them, so that a
     * keystroke in a long list compares strings instead of reading attributes.
     */
    _filterData() {
      if (!this._dataChanged()) return;
      this._texts = [];
      this._genres = [];
      for (var i = 0; i < this.tracks.length; i++) {
        var track = this.getTrack(i);
        this._texts.push((track.title + ' ' + track.artist).toLowerCase());
        this._genres.push(track.category);
      }
    }

    /** The search text as the filters compare it: trimmed, lowercase. */
    _searchTerm() {
      return this.search ? this.search.value.trim().toLowerCase() : '';
    }

    /** The chosen genre, "ALL" for every one. */
    genre() {
      return this.category ? this.category.value : 'ALL';
    }

    /** Whether the data buttons changed since the filters last read them. */
    _dataChanged() {
      if (this._watcher && this._watcher.takeRecords().length) this._texts = this._loud = null;
      return !this._texts;
    }

    /** Tracks that pass the search text (title and artist) and the genre filter, with their index. */
    visibleTracks() {
      return this._visibleIndexes().map((i) => {
        var track = this.getTrack(i);
        track.index = i;
        return track;
      });
    }

    /** The track indexes that pass the filters, in track order. */
    _visibleIndexes() {
      var term = this._searchTerm();
      var chosen = this.genre();
      this._filterData();
      var result = [];
      for (var i = 0; i < this._texts.length; i++) {
        if (this._texts[i].indexOf(term) !== -1 && (chosen === 'ALL' || chosen === this._genres[i])) result.push(i);
      }
      return result;
    }

    /** Shows the card of every track that passes the filters, in track order, or the empty label. */
    renderPlaylist() {
      var grid = this.trackGrid;
      if (!grid) return;
      if (!this._gridEvents) this._listenToGrid();
      var key = this._searchTerm() + '\n' + this.genre();
      // A new search starts at its first result.
      if (this.shown && key !== this._filterKey) grid.scrollTop = 0;
      this._filterKey = key;
      this.shown = this._visibleIndexes();
      this._drawCards();
    }

    /**
     * Puts the cards of the shown tracks into the grid. A long list gets only the rows in and near
     * its view, with the space of the others above and below them, so that what the browser styles,
     * lays out and checks per frame does not grow with the list.
     */
    _drawCards() {
      var grid = this.trackGrid;
      var shown = this.shown;
      var win = shown.length > WINDOW_FROM;
      var nodes = [];
      var rows = Math.ceil(shown.length / this._columns);
      var first = 0;
      var last = rows;
      if (win) {
        var top = Math.min(grid.scrollTop, Math.max(0, rows * this._pitch - grid.clientHeight));
        var view = grid.clientHeight || 326;
        first = this._pitch ? Math.max(0, Math.floor(top / this._pitch) - OVERSCAN) : 0;
        last = this._pitch ? Math.min(rows, Math.ceil((top + view) / this._pitch) + OVERSCAN) : Math.ceil(WINDOW_FROM / this._columns);
        if (first) nodes.push(this._space(0, first));
      }
      this._windowed = win;
      var kept = win ? [] : this.cards;
      var to = Math.min(shown.length, last * this._columns);
      for (var i = first * this._columns; i < to; i++) {
        var card = kept[shown[i]] = trackCard(this, shown[i]);
        // A screen reader meets only the rows in the page: each card of a long list says where it stands.
        var entry = card._lvxCard;
        setAttr(card, 'aria-label', win ? entry._titleText + ', ' + entry._artistText + ', ' + entry._tagText + ', ' +
          (i + 1) + ' of ' + shown.length : null);
        nodes.push(card);
      }
      // A long list keeps only the cards it shows: one visitor who scrolls it through once must not
      // leave ten thousand cards behind.
      this.cards = kept;
      if (last < rows) nodes.push(this._space(1, rows - last));
      if (!nodes.length) nodes.push(make('div', 'lvx-empty', this.emptyLabel));
      placeChildren(grid, nodes, ++this._renders);
      if (win && this._measure()) this._drawCards();
    }

    /** The room of rows that a long list leaves out, above (0) or below (1) the cards: one grid row. */
    _space(which, rows) {
      if (!this._spaces) {
        this._spaces = [make('div', 'lvx-track-space'), make('div', 'lvx-track-space')];
        this._spaces[0].setAttribute('aria-hidden', 'true');
        this._spaces[1].setAttribute('aria-hidden', 'true');
      }
      var el = this._spaces[which];
      // The grid adds its gap after this row as after any other.
      el.style.height = Math.max(0, rows * this._pitch - this._gap) + 'px';
      return el;
    }

    /** The rows' pitch and the columns of a long list, from its first card; true when they changed. */
    _measure() {
      var grid = this.trackGrid;
      var card = grid.firstChild;
      if (card && card._lvxIndex == null) card = card.nextSibling;
      if (!card || card._lvxIndex == null || !card.offsetHeight) return false;
      var style = window.getComputedStyle(grid);
      this._gap = parseFloat(style.rowGap) || 0;
      var pitch = card.offsetHeight + this._gap;
      var columns = Math.max(1, style.gridTemplateColumns.split(' ').length);
      if (pitch === this._pitch && columns === this._columns) return false;
      // The same track stays at the top of the view when the rows change their size or count.
      var first = this._pitch ? Math.floor(grid.scrollTop / this._pitch) * this._columns : 0;
      this._pitch = pitch;
      this._columns = columns;
      if (first) grid.scrollTop = Math.floor(first / columns) * pitch;
      return true;
    }

    /**
     * Scrolls the grid so that the card at this place of the shown tracks is in its view, drawing a
     * long list's rows there; returns the card. Nothing for a place outside the list.
     */
    _showCard(at) {
      var grid = this.trackGrid;
      if (!grid || !this.shown || at < 0 || at >= this.shown.length) return null;
      var index = this.shown[at];
      var card = this.cards[index];
      var top;
      var height;
      if (this._windowed && this._pitch) {
        top = Math.floor(at / this._columns) * this._pitch;
        height = this._pitch - this._gap;
      } else if (card && card.parentNode === grid) {
        top = card.getBoundingClientRect().top - grid.getBoundingClientRect().top + grid.scrollTop;
        height = card.offsetHeight;
      } else {
        return card;
      }
      // The nearest end of the view: a card taller than the view (a drawer still opening) shows its top.
      if (top < grid.scrollTop || height > grid.clientHeight) grid.scrollTop = top;
      else if (top + height > grid.scrollTop + grid.clientHeight) grid.scrollTop = top + height - grid.clientHeight;
      if (this._windowed) this._drawCards();
      return this.cards[index];
    }

    /** Brings the card of a track up to date, where it is in the grid: its track was loaded or failed. */
    _refreshCard(index) {
      if (this.cards[index]) trackCard(this, index);
    }

    /** One listener each on the grid for the clicks, scrolling and Tab of all its cards. */
    _listenToGrid() {
      var grid = this.trackGrid;
      this._gridEvents = true;
      this._listen(grid, 'click', (e) => {
        for (var el = e.target; el && el !== grid; el = el.parentNode) {
          if (el._lvxIndex != null && el.parentNode === grid) return this._pick(el._lvxIndex);
        }
      });
      // The glass behind the drawer is blurred anew for every frame in which the list moves;
      // while it scrolls, the drawer shows its fill without the blur, and takes it back at rest.
      this._listen(grid, 'scroll', () => {
        if (this._windowed) this._drawCards();
        toggleClass(this.shell, 'is-scrolling', true);
        clearTimeout(this._stillTimer);
        this._stillTimer = setTimeout(() => toggleClass(this.shell, 'is-scrolling', false), 250);
      }, { passive: true });
      // Tab from the last card of a long list's rows goes on to the next track's card, which is
      // brought in first; Shift+Tab from the first likewise.
      // The page keys move the focus a view's worth of cards, Home and End to the ends, as a list
      // does; the browser's own scrolling would take a long list's focused card out of the page.
      var PAGE_KEYS = { PageDown: 1, PageUp: -1, End: 1e9, Home: -1e9 };
      this._listen(grid, 'keydown', (e) => {
        if (e.key in PAGE_KEYS && e.target._lvxIndex != null && e.target.parentNode === grid) {
          var from = this.shown.indexOf(e.target._lvxIndex);
          var height = this._pitch || e.target.offsetHeight || 1;
          var step = Math.max(1, Math.floor(grid.clientHeight / height)) * this._columns;
          var card = this._showCard(Math.min(Math.max(from + PAGE_KEYS[e.key] * step, 0), this.shown.length - 1));
          e.preventDefault();
          if (card) card.focus();
          return;
        }
        if (e.key !== 'Tab' || !this._windowed || e.target.parentNode !== grid) return;
        var beside = e.shiftKey ? e.target.previousSibling : e.target.nextSibling;
        if (e.target._lvxIndex == null || (beside && beside._lvxIndex != null)) return;
        var at = this.shown.indexOf(e.target._lvxIndex);
        var to = at + (e.shiftKey ? -1 : 1);
        if (at < 0 || to < 0 || to >= this.shown.length) return;
        grid.scrollTop = Math.floor(to / this._columns) * this._pitch - (e.shiftKey ? 0 : grid.clientHeight - this._pitch);
        this._drawCards();
      });
      if (window.ResizeObserver) this._observe(new window.ResizeObserver(() => {
        if (this._windowed && this._measure()) this._drawCards();
      })).observe(grid);
    }

    /** Tints the ambient glow with the track's two colours, or lets the theme's gradient show. */
    applyGlow(track) {
      if (!this.glow) return;
      this.glow.style.removeProperty('background');
      // The field is two colours; a comma inside rgba() does not separate them.
      var colours = track && track.glow ? track.glow.match(/[^,(]+(\([^)]*\))?/g) : null;
      if (colours && colours.length === 2) {
        // The style object refuses a value that is not one CSS background.
        this.glow.style.setProperty('background', 'radial-gradient(circle, ' + colours[0].trim() + ', ' +
          colours[1].trim() + ' 42%, transparent 72%)');
      }
    }

    /** Makes a track current (wrapping at both ends) and optionally starts it. */
    loadTrack(index, autoplay) {
      var n = this.tracks.length;
      if (!n) return;
      var before = this.currentIndex;
      this.currentIndex = ((index % n) + n) % n;
      // A new track ends the wait for the old one, and a round that comes back to a marked track
      // tries it again.
      this._stall = null;
      this._retries = 0;
      clearTimeout(this._retryTimer);
      delete this.passed[this.currentIndex];
      var track = this.getTrack(this.currentIndex);
      if (this.audio) {
        this.audio.src = track.src;
        this._applyGain(track);
      }
      this._showWave(track);
      if (this.cover) {
        this.cover.src = track.cover || FALLBACK_COVER;
        this.cover.alt = track.title + ' by ' + track.artist;
      }
      if (this.title) this.title.textContent = track.title;
      if (this.artist) this.artist.textContent = track.artist + ' \u00B7 ' + track.category;
      this.applyGlow(track);
      if (this.progress) this.progress.value = 0;
      if (this.current) this.current.textContent = '0:00';
      if (this.duration) this.duration.textContent = '0:00';
      setRangeFill(this.progress);
      setAttr(this.progress, 'aria-valuetext', '0:00 of 0:00');
      // Only the two cards whose state changed are touched, unless the tracks themselves changed.
      if (!this.shown || this._dataChanged()) {
        this.renderPlaylist();
      } else {
        this._refreshCard(before);
        this._refreshCard(this.currentIndex);
      }
      if (sessionOwner === this) this._updateMediaSession(!this.audio.paused);
      if (autoplay && this._announce) this._say(track.title + ' by ' + track.artist);
      if (autoplay) this.playAudio();
    }

    /**
     * Says a text through the live region; a warning also shows for a few seconds. After files that
     * failed in a row, their messages stay in front, so that the region ends on what happens now.
     */
    _say(text, warn) {
      var notice = this._notice;
      if (!notice) return;
      var skipped = this._failures ? this._skipped : [];
      notice.textContent = skipped.concat(text).join(' ');
      warn = warn || skipped.length > 0;
      notice.classList.toggle('is-shown', warn);
      clearTimeout(this._noticeTimer);
      if (warn) this._noticeTimer = setTimeout(() => notice.classList.remove('is-shown'), 5000);
    }

    /**
     * The loaded track's file failed. Without the network that says nothing about the file: the
     * track waits for it (_waitForNetwork). Otherwise its card says so, and a player that was meant
     * to play moves on to the next playable track, until every track of one round has failed. The
     * mark only passes the track over once: it is tried again when picked or when a round comes back.
     */
    _failTrack() {
      var index = this.currentIndex;
      var track = this.getTrack(index);
      if (!track) return;
      // The error pauses the audio next, which would clear the intent to play.
      var resume = this.wantPlay || (this._stall && this._stall._resume);
      if (navigator.onLine === false) return this._waitForNetwork(resume, track);
      // Both engines report a dropped connection as a bad file (MEDIA_ERR_SRC_NOT_SUPPORTED): a request
      // of the file's head tells them apart. No answer: the server is out of reach. A file of the
      // site's own that is there: the connection broke on the way, which one more try may mend.
      if (window.fetch && this._retries < 3) {
        var stall = this._stall = { _resume: resume };
        return window.fetch(this.audio.src, { method: 'HEAD', mode: 'no-cors', cache: 'no-store' }).then((res) => {
          if (this._stall !== stall) return;
          if (res && res.ok && !this._retries) this._waitForNetwork(stall._resume, track);
          else this._markFailed(index, track, stall._resume);
        }, () => {
          if (this._stall === stall) this._waitForNetwork(stall._resume, track);
        });
      }
      this._markFailed(index, track, resume);
    }

    /** Marks the failed track and moves on to the next one, or stops after a round of failures. */
    _markFailed(index, track, resume) {
      var gone = track.title + ' is unavailable.';
      this._stall = null;
      this.broken[index] = true;
      this._refreshCard(index);
      if (++this._failures === 1) this._skipped = [];
      if (resume && this._failures < this.tracks.length) {
        this._skipped.push(gone + ' Skipping to the next track.');
        this.wantPlay = true;
        this.nextTrack();
      } else {
        if (resume) this._skipped = [];
        this._say(resume ? 'No track could be played.' : gone, true);
        this.pauseAudio();
      }
    }

    /**
     * Keeps the track that lost the network and loads it again once the browser is back online,
     * or, online, after 1, 2 and 4 seconds; Next moves on meanwhile.
     */
    _waitForNetwork(resume, track) {
      var offline = navigator.onLine === false;
      this._stall = { _resume: resume, _time: this._stall && this._stall._time || this.audio.currentTime || 0 };
      this._say('The connection is lost. ' + track.title + ' goes on when it is back.', true);
      clearTimeout(this._retryTimer);
      if (!offline) this._retryTimer = setTimeout(() => this._retry(), 1000 << this._retries++);
    }

    /** Loads the waiting track again where it stopped, and plays it when playback was asked for. */
    _retry() {
      var stall = this._stall;
      var audio = this.audio;
      if (!stall) return;
      this._stall = null;
      clearTimeout(this._retryTimer);
      audio.src = this.getTrack(this.currentIndex).src;
      // Before the file's metadata the time is where playback will start.
      if (stall._time) audio.currentTime = stall._time;
      if (stall._resume) this.playAudio();
    }

    /** Starts playback; a refused start shows the paused state. */
    playAudio() {
      var audio = this.audio;
      if (!audio) return;
      // A file that already failed is not tried again from the play button.
      if (this.broken[this.currentIndex] && !this.wantPlay) {
        this.wantPlay = true;
        return this.nextTrack();
      }
      this.wantPlay = true;
      // A track that waits for the network is loaded again, if there is one by now.
      if (this._stall) {
        this._stall._resume = true;
        toggleClass(this.playBtn, 'is-loading', true);
        this._show();
        if (navigator.onLine !== false) this._retry();
        return;
      }
      if (this.playBtn && audio.readyState < 3) this.playBtn.classList.add('is-loading');
      var started = audio.play();
      if (started && typeof started.then === 'function') {
        // A refusal that a newer start overtook must not show the paused state.
        started.then(() => this.syncPlay(!audio.paused), (e) => {
          // A browser that lets nothing play without a gesture (Firefox's strict autoplay) refuses an
          // auto-advance: the track is cued, and the live region must not leave it announced as playing.
          if (audio.paused && e && e.name === 'NotAllowedError') {
            this.wantPlay = false;
            var t = this.getTrack(this.currentIndex);
            this._say(t.title + ' by ' + t.artist + ' is ready. Press Play to listen.');
          }
          this.syncPlay(!audio.paused);
        });
      } else {
        this.syncPlay(true);
      }
    }

    /** Shows the playing or paused state. */
    syncPlay(isPlaying) {
      this.playing = isPlaying;
      if (!isPlaying) toggleClass(this.playBtn, 'is-loading', false);
      this._show();
      this._updateMediaSession(isPlaying);
    }

    pauseAudio() {
      this.wantPlay = false;
      if (this._stall) this._stall._resume = false;
      if (this.audio) this.audio.pause();
      this.syncPlay(false);
    }

    togglePlay() {
      // A track that waits for the network is paused for the browser, but not for the visitor.
      if (this._stall ? !this._stall._resume : this.audio && this.audio.paused) this.playAudio();
      else this.pauseAudio();
    }

    /** Next track, or a random other one with shuffle on; tracks that failed are passed over. */
    nextTrack() {
      var n = this.tracks.length;
      var current = this.currentIndex;
      var next = current + 1;
      var tries = 0;
      // A marked track is passed over once; Next never stays on the track that plays.
      if (this.shuffle && n > 1) {
        do {
          next = Math.floor(Math.random() * n);
        } while (next === current || (this._skips(next) && ++tries < 8 * n));
      } else {
        for (var k = current + 1; k < current + n && this._skips(k % n); k++) continue;
        if (k < current + n) next = k;
      }
      this.loadTrack(next, true);
    }

    /** Plays the track that the visitor chose, also one that failed before. */
    _pick(index) {
      delete this.broken[index];
      this.loadTrack(index, true);
    }

    /** Whether the next-track search passes over a track: marked and not yet passed in this round. */
    _skips(index) {
      if (!this.broken[index] || this.passed[index]) return false;
      return (this.passed[index] = true);
    }

    /** Restarts the track after its first 4 seconds, else goes to the previous one. */
    previousTrack() {
      if (this.audio && this.audio.currentTime > 4) this.audio.currentTime = 0;
      else this.loadTrack(this.currentIndex - 1, true);
    }

    /**
     * Writes the player's state to the page: the state classes, the pressed and expanded states of
     * the buttons, and which parts take the focus. Nothing here reads the page back.
     */
    _show() {
      var shell = this.shell;
      var root = this.root;
      var stage = this.artStage;
      var mini = this.mini;
      var open = this.drawerOpen;
      // A track that waits for the network to go on shows as playing: Pause is what the visitor can do.
      var playing = this.playing || !!(this._stall && this._stall._resume);
      toggleClass(root, 'is-playing', playing);
      toggleClass(shell, 'is-playing', playing);
      toggleClass(shell, 'drawer-open', open);
      toggleClass(shell, 'mini', mini);
      toggleClass(root, 'is-mini', mini);
      toggleClass(shell, 'is-expanded', this._expanded);
      // Without the audio element no button is bound, and none tells a state it cannot change.
      if (this.audio) {
        setPressed(this.repeatBtn, this.repeat);
        setPressed(this.shuffleBtn, this.shuffle);
        setPressed(this.miniBtn, mini);
        this.audio.loop = this.repeat;
      }
      toggleClass(this.playlistBtn, 'active', open);
      setAttr(this.playlistBtn, 'aria-expanded', '' + open);
      setAttr(this._moreBtn, 'aria-expanded', '' + this._expanded);
      // A closed drawer takes no focus and is hidden from assistive technology.
      setAttr(this._drawer, 'inert', open ? null : '');
      // The disc is all that mini mode shows, so it is the control that leaves it.
      setAttr(stage, 'role', mini ? 'button' : null);
      setAttr(stage, 'tabindex', mini ? '0' : null);
      setAttr(stage, 'aria-label', mini ? 'Expand player' : null);
      // The markup's hint on the disc ("Click in mini mode to expand") is true only in mini mode.
      setAttr(stage, 'title', mini ? this._stageTitle : null);
      var icon = playing ? 'pause' : 'play';
      if (this.playBtn && this._playIcon !== icon) {
        setIcon(this.playBtn, this._playIcon = icon);
        this.playBtn.setAttribute('aria-label', playing ? 'Pause' : 'Play');
      }
    }

    setMini(isMini) {
      var stage = this.artStage;
      var focused = document.activeElement;
      // Without the artwork mini mode would show nothing at all, and nothing would lead back.
      if (isMini && !stage) return;
      this.mini = isMini;
      this._show();
      if (isMini && focused && this.shell && this.shell.contains(focused)) stage.focus();
      if (!isMini && focused && focused === stage && this.miniBtn) this.miniBtn.focus();
    }

    /**
     * Opens or closes the drawer. Opening takes the focus into it; closing gives the focus that was
     * inside it back to the toggle, or to "More controls" where a phone's folded dock hides the toggle.
     */
    setDrawer(open) {
      if (!this._drawer) return;
      var focused = document.activeElement;
      var inside = focused && focused !== document.body && this._drawer.contains(focused);
      this.drawerOpen = open;
      if (open) {
        // A phone's unfolded dock would leave the drawer no room above it.
        this._expanded = false;
        this.setMini(false);
      }
      this._show();
      if (open) {
        this._showCard(this.shown ? this.shown.indexOf(this.currentIndex) : -1);
        var into = this.search || (this.trackGrid && this.trackGrid.querySelector('button'));
        if (into) into.focus();
      } else if (inside) {
        // A hidden button takes no focus: the button that shows the toggle gets it instead.
        if (this.playlistBtn) this.playlistBtn.focus();
        if (document.activeElement !== this.playlistBtn && this._moreBtn) this._moreBtn.focus();
      }
    }

    /** Unfolds or folds a phone's dock; unfolding from the button goes on to the first control it shows. */
    _setExpanded(expanded) {
      var row = this._moreBtn.parentNode;
      var first = row && row.firstElementChild;
      this._expanded = expanded;
      this._show();
      // The controls that unfold stand before the button in the row, where Tab would never go back.
      if (expanded && document.activeElement === this._moreBtn && first && first !== this.playBtn && first !== this.nextBtn) first.focus();
    }

    /** Shows the elapsed and total time, also as the progress slider's spoken value. */
    _showTime() {
      var a = this.audio;
      var t = a ? formatTime(a.currentTime) : '0:00';
      var d = a && hasDuration(a) ? formatTime(a.duration) : '0:00';
      setText(this.current, t);
      setText(this.duration, d);
      setAttr(this.progress, 'aria-valuetext', t + ' of ' + d);
    }

    /** The visitor's own level, whatever the playing track's gain. */
    _level() {
      return Math.min(1, this.audio.volume / this._scale);
    }

    _setLevel(v) {
      this.audio.volume = Math.min(1, Math.max(0, v * this._scale));
    }

    /**
     * Plays the track at its measured gain. The element's volume can only lower it; once _boost()
     * has built the graph, a GainNode carries the whole gain and the volume is the visitor's own.
     */
    _applyGain(track) {
      var level = this._level();
      var gain = Math.pow(10, track.gain / 20);
      if (this._amp) this._amp.gain.value = gain;
      this._scale = this._amp ? 1 : Math.min(1, gain);
      this._setLevel(level);
    }

    /**
     * Routes the audio through a GainNode, on a gesture (a context made without one starts
     * suspended), when a track needs more than its own level. Only for files the page may read: the
     * graph plays a file of another origin that is not served with CORS as silence, and an element
     * stays in the graph once routed, so every track must be of the page's origin unless the audio
     * element asks for CORS.
     */
    _boost() {
      var Context = window.AudioContext;
      // A context that a keystroke the browser does not count as a gesture left suspended would
      // play the routed element as silence: the next gesture starts it.
      if (this._amp && this._ctx.state === 'suspended') this._ctx.resume();
      if (this._amp || !Context || location.origin === 'null') return;
      // Every click asks, and a long list would be read again each time.
      this._dataChanged();
      if (this._loud === null) {
        // Some track above its own level, and no file the page may not read (getTrack ends the list).
        for (var i = 0, up = false, track; (track = this.getTrack(i)); i++) {
          if (this.audio.crossOrigin === null && new URL(track.src, location.href).origin !== location.origin) break;
          up = up || track.gain > 0;
        }
        this._loud = up && !track;
      }
      if (!this._loud) return;
      this._ctx = new Context();
      this._amp = this._ctx.createGain();
      this._ctx.createMediaElementSource(this.audio).connect(this._amp);
      this._amp.connect(this._ctx.destination);
      this._applyGain(this.getTrack(this.currentIndex));
    }

    /**
     * Fetches the track's waveform (one byte per stretch of the track, published beside it) when
     * the track is loaded and masks the progress slider with it as bars, so that its fill paints
     * them; the slider itself stays as it is for the keyboard and assistive technology.
     */
    _showWave(track) {
      var bar = this.progress;
      var url = this._wave = track.peaks;
      toggleClass(bar, 'has-wave', false);
      if (!bar || !url || !window.fetch) return;
      window.fetch(url).then((r) => (r.ok ? r.arrayBuffer() : null)).then((data) => {
        var v = new Uint8Array(data || []);
        if (this._wave !== url || !v.length) return;
        // A bar per few pixels reads as a waveform; the list has far more values than that.
        var n = Math.min(v.length, 120);
        var max = Math.max(1, ...v);
        var d = '';
        // On a right-to-left page the track starts at the right end, as the slider does.
        var rtl = getComputedStyle(bar).direction === 'rtl';
        for (var b = 0; b < n; b++) {
          var h = Math.max(8, Math.round(Math.max(...v.subarray(b * v.length / n, (b + 1) * v.length / n)) / max * 100));
          d += 'M' + (rtl ? n - 1 - b : b) + ' ' + (100 - h) / 2 + 'h.7v' + h + 'h-.7z';
        }
        bar.style.setProperty('--lvx-wave', 'url("data:image/svg+xml,' + encodeURIComponent('<svg xmlns="' + SVG +
          '" viewBox="0 0 ' + n + ' 100" preserveAspectRatio="none"><path d="' + d + '"/></svg>') + '")');
        toggleClass(bar, 'has-wave', true);
      }, () => {});
    }

    /** Follows the audio element's volume and mute, whoever changed them. */
    _showVolume() {
      var a = this.audio;
      if (!a) return;
      var v = a.muted ? 0 : this._level();
      if (this.volume) {
        if (Number(this.volume.value) !== v) this.volume.value = v;
        this.volume.setAttribute('aria-valuetext', Math.round(v * 100) + '%');
        setRangeFill(this.volume);
      }
      if (this.muteBtn) {
        setIcon(this.muteBtn, a.muted ? 'mute' : 'volume');
        this.muteBtn.setAttribute('aria-label', a.muted ? 'Unmute' : 'Mute');
      }
    }

    /** The playing player owns the system media controls (lock screen, media keys). */
    _updateMediaSession(isPlaying) {
      var session = navigator.mediaSession;
      if (!session || !this.audio) return;
      if (!isPlaying && sessionOwner !== this) return;
      var audio = this.audio;
      var track = this.getTrack(this.currentIndex);
      if (track && typeof window.MediaMetadata === 'function') {
        session.metadata = new window.MediaMetadata({
          title: track.title,
          artist: track.artist,
          artwork: track.cover ? [{ src: track.cover }] : []
        });
      }
      session.playbackState = isPlaying ? 'playing' : 'paused';
      if (sessionOwner === this) return;
      sessionOwner = this;
      var actions = [
        () => this.playAudio(),
        () => this.pauseAudio(),
        () => this.previousTrack(),
        () => this.nextTrack(),
        (details) => {
          if (hasDuration(audio) && isFinite(details.seekTime)) {
            audio.currentTime = Math.min(Math.max(details.seekTime, 0), audio.duration);
          }
        }
      ];
      setActions(session, actions);
    }

    /**
     * Moves the progress slider to the playing time. Each move of the slider's value costs the
     * browser a style and a layout of the slider, four times a second; a move of less than a pixel
     * shows nothing (a three-minute track moves a slider of 300 pixels about twice a second), so
     * only a move of a pixel or more is written, unless always is set.
     */
    _showProgress(always) {
      var audio = this.audio;
      var bar = this.progress;
      var d = audio.duration;
      var percent = d > 0 && isFinite(d) ? audio.currentTime / d * 100 : 0;
      if (bar && (always || Math.abs(percent - Number(bar.value)) * (bar.clientWidth || 1000) >= 100)) {
        bar.value = percent;
        setRangeFill(bar);
      }
      this._showTime();
    }

    /** Attaches every handler; a player without an audio element stays still. */
    bind() {
      var audio = this.audio;
      if (!audio) return;
      var on = (el, type, fn, options) => this._listen(el, type, fn, options);

      // Capturing, so that the context exists before the gesture's own handler plays; a key that
      // presses a button clicks it.
      on(this.root, 'click', () => this._boost(), true);
      on(this.playBtn, 'click', () => this.togglePlay());
      on(this.nextBtn, 'click', () => this.nextTrack());
      on(this.prevBtn, 'click', () => this.previousTrack());
      on(this.repeatBtn, 'click', () => {
        this.repeat = !this.repeat;
        this._show();
      });
      on(this.shuffleBtn, 'click', () => {
        this.shuffle = !this.shuffle;
        this._show();
      });
      on(this.playlistBtn, 'click', () => this.setDrawer(!this.drawerOpen));
      on(this.miniBtn, 'click', () => {
        this.setDrawer(false);
        this.setMini(!this.mini);
      });
      on(this._moreBtn, 'click', () => this._setExpanded(!this._expanded));
      on(this.artStage, 'click', () => {
        if (this.mini) this.setMini(false);
      });
      on(this.artStage, 'keydown', (e) => {
        if ((e.key === 'Enter' || e.key === ' ') && this.mini) {
          e.preventDefault();
          this.setMini(false);
        }
      });
      on(this.shell, 'keydown', (e) => {
        if (e.key === 'Escape' && this.drawerOpen) this.setDrawer(false);
      });
      // The audio element is the truth: a pause or a play from the browser, a headset or another
      // script shows too, and a play from outside asks for the list to go on as one from the button.
      on(audio, 'play', () => {
        for (var i = 0; i < players.length; i++) {
          var other = players[i];
          if (other !== this && other.audio && !other.audio.paused) other.pauseAudio();
        }
        this.wantPlay = this._played = true;
        this.syncPlay(true);
      });
      on(audio, 'pause', () => {
        // The load of the next track pauses nothing that the visitor meant to stop.
        if (!audio.ended) this.wantPlay = false;
        this.syncPlay(false);
      });
      on(audio, 'playing', () => {
        var index = this.currentIndex;
        this._failures = 0;
        this._retries = 0;
        if (this.broken[index]) {
          delete this.broken[index];
          this._refreshCard(index);
        }
        toggleClass(this.playBtn, 'is-loading', false);
      });
      on(audio, 'waiting', () => {
        if (this.wantPlay) toggleClass(this.playBtn, 'is-loading', true);
      });
      on(audio, 'error', () => this._failTrack());
      on(audio, 'volumechange', () => {
        if (!audio.muted && audio.volume > 0) this.lastVolume = this._level();
        this._showVolume();
      });
      on(audio, 'loadedmetadata', () => this._showTime());
      on(audio, 'durationchange', () => this._showTime());
      on(audio, 'timeupdate', () => this._showProgress(false));
      on(audio, 'ended', () => {
        // Firefox also ends a paused track that the visitor moved to its end: that asks for no playback.
        if (!this.repeat && this.wantPlay) this.nextTrack();
      });
      on(this.progress, 'keydown', (e) => {
        var d = audio.duration;
        var to = seekKeyTarget(e.key, audio.currentTime, d);
        if (to === null) return;
        e.preventDefault();
        if (!hasDuration(audio)) return;
        audio.currentTime = Math.min(Math.max(to, 0), d);
        this._showProgress(true);
      });
      // A cover that fails to load, on the disc or on a card, shows the fallback picture.
      function coverFailed(e) {
        var img = e.target;
        if (img.tagName === 'IMG' && img.src !== FALLBACK_COVER) img.src = FALLBACK_COVER;
      }
      on(this.cover, 'error', coverFailed);
      on(this.trackGrid, 'error', coverFailed, true);
      on(this.progress, 'input', () => {
        // A stream reports an infinite duration, and seeking to Infinity throws. The thumb goes back
        // to where playback is, which is all it may show.
        if (!hasDuration(audio)) return this._showProgress(true);
        audio.currentTime = this.progress.value / 100 * audio.duration;
        setRangeFill(this.progress);
      });
      on(this.volume, 'input', () => {
        var v = Number(this.volume.value);
        this._setLevel(v);
        audio.muted = v === 0;
        if (v > 0) this.lastVolume = v;
        this._showVolume();
        setRangeFill(this.volume);
      });
      on(this.muteBtn, 'click', () => {
        audio.muted = !audio.muted;
        if (this.volume) {
          this.volume.value = audio.muted ? 0 : (this.lastVolume || 0.78);
          this._setLevel(Number(this.volume.value));
          setRangeFill(this.volume);
        }
        this._showVolume();
      });
      on(window, 'online', () => this._retry());
      on(window, 'pagehide', () => this._keep());
      on(this._shareBtn, 'click', () => this._share());
      // The dock cuts a long title short; the whole one shows on hover, written only then so that a
      // track change costs nothing more.
      on(this.title, 'pointerenter', () => setAttr(this.title, 'title', this.title.textContent));
      on(this.search, 'input', () => this.renderPlaylist());
      // Chromium's own clearing of a search box (Escape, its clear button) sends no input event.
      on(this.search, 'search', () => this.renderPlaylist());
      // Escape empties a box with text first, in every engine, and closes the drawer only after that.
      on(this.search, 'keydown', (e) => {
        if (e.key !== 'Escape' || !this.search.value) return;
        e.preventDefault();
        e.stopPropagation();
        this.search.value = '';
        this.renderPlaylist();
      });
      on(this.category, 'change', () => this.renderPlaylist());
    }

    /**
     * Keeps the visitor's place in this player for their return: the track's address, the time,
     * their own level (not the volume that the track's gain lowered), mute, shuffle and repeat, in this browser only. Nothing before they played something.
     */
    _keep() {
      var a = this.audio;
      var el = this.tracks[this.currentIndex];
      if (!this._played || !site || !site._resume || !el) return;
      try {
        window.localStorage.setItem(storeKey(this), JSON.stringify([el.getAttribute('data-src'),
          Math.round(a.currentTime * 10) / 10, this._level(), a.muted, this.shuffle, this.repeat]));
      } catch (e) { /* no storage for this page */ }
    }

    /** Cues the moment of a shared link, else the kept place; it never starts playback. */
    _cue() {
      var a = this.audio;
      var id = this.root.id;
      if (!a || !id) return;
      try {
        var saved = site._resume && JSON.parse(window.localStorage.getItem(storeKey(this)));
        var m = location.hash.match('^#' + id + '=([^@]*)@(\\d+)$');
        // The address keeps nothing of the link once it is cued.
        if (m) window.history.replaceState(window.history.state, '', location.href.split('#')[0]);
        var place = m ? [decodeURIComponent(m[1]), +m[2]] : saved;
        if (saved) {
          // At the gain of the track loaded now, which loadTrack trades for the kept track's. A level
          // out of range throws, and a place that this runtime did not write is left alone.
          a.volume = saved[2] * this._scale;
          a.muted = saved[3];
          this.shuffle = saved[4];
          this.repeat = saved[5];
          this._show();
        }
        for (var i = 0; place && i < this.tracks.length; i++) {
          if (this.tracks[i].getAttribute('data-src') !== place[0]) continue;
          this.loadTrack(i, false);
          a.currentTime = place[1];
          break;
        }
      } catch (e) { /* nothing kept, or not in a form this runtime wrote */ }
    }

    /** Copies a link to this track at this second; the link opens the player cued there, paused. */
    _share() {
      var el = this.tracks[this.currentIndex];
      if (!el || !this.root.id) return;
      var url = location.href.replace(/[?#].*/, '') + '#' + this.root.id + '=' +
        encodeURIComponent(el.getAttribute('data-src')) + '@' + Math.floor(this.audio.currentTime);
      var clip = navigator.clipboard;
      // Without the clipboard (a page over plain http, or refused), the link shows for the visitor to copy.
      (clip ? clip.writeText(url) : Promise.reject()).then(() => this._say('Link copied.'), () => {
        this._say(url, true);
      });
    }
  }

  // The page calls the constructor with new, and an older page without it.
  function Lumivox(selector) {
    return new Player(selector);
  }
  Lumivox.prototype = Player.prototype;

  /*
   * Listening across the site. Pages that the host published as one site (their head's
   * <meta name="lumivox-site"> says "swap") keep their players from page to page: a click on a link
   * to another of the site's pages fetches it and replaces the rest of the page around them. With
   * "resume", a player keeps the visitor's place in this browser's own storage and is cued there
   * when they come back. Either way a visitor can copy a link to the moment that plays.
   */

  // What the site's pages allow ({ swap, resume }), read by the first player of the first page.
  var site = null;
  // The page shown, without its fragment; each history entry's number (its state) and scroll position.
  var shown = '';
  var entry = 0;
  var scrolls = {};
  // Counts page changes, so that only the last of several quick clicks takes effect.
  var turn = 0;

  function siteWords(doc) {
    var meta = doc.querySelector('meta[name="lumivox-site"]');
    return ' ' + (meta ? meta.content : '') + ' ';
  }

  function pageOf(url) {
    return url.split('#')[0];
  }

  function startSite() {
    var words = siteWords(document);
    var history = window.history;
    site = { _swap: words.indexOf(' swap ') >= 0, _resume: words.indexOf(' resume ') >= 0 };
    if (!site._swap) return;
    shown = pageOf(location.href);
    // The browser would restore the old page's scroll position before the new page is in.
    history.scrollRestoration = 'manual';
    entry = (history.state && history.state.lvx) || Date.now();
    history.replaceState({ lvx: entry }, '');
    window.addEventListener('scroll', () => scrolls[entry] = window.pageYOffset, { passive: true });
    document.addEventListener('click', followLink);
    window.addEventListener('popstate', (e) => {
      var state = e.state && e.state.lvx;
      // An anchor of the page shown moves within it, as the browser does by itthis.
      if (pageOf(location.href) !== shown) goTo(location.href, state || -1);
      else if (state) entry = state;
    });
  }

  /** A click on a link to another of the site's pages (those its navigation lists); anything else is the browser's. */
  function followLink(e) {
    var a = e.target.closest && e.target.closest('a[href]');
    if (!a || e.defaultPrevented || e.button || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey ||
      (a.target && a.target !== '_self') || a.hasAttribute('download') || a.origin !== location.origin) return;
    var to = pageOf(a.href);
    if (to === shown && a.href !== to) return;
    var pages = document.querySelectorAll('.lvx-site-nav a');
    for (var i = 0; i < pages.length && pageOf(pages[i].href) !== to; i++) continue;
    if (i === pages.length) return;
    e.preventDefault();
    goTo(a.href, 0);
  }

  /**
   * Shows the page at the address: by a link (back 0) as a new history entry, or the entry that
   * back or forward came to. Whatever goes wrong on the way, the browser loads the page itthis.
   */
  function goTo(url, back) {
    var mine = ++turn;
    var moved = back;
    window.fetch(url, { credentials: 'same-origin' }).then((res) => {
      if (!res.ok || res.redirected || !/^text\/html/.test(res.headers.get('content-type'))) throw 0;
      return res.text();
    }).then((text) => {
      if (mine !== turn) return;
      var doc = new window.DOMParser().parseFromString(text, 'text/html');
      // Scripts of the page's own would not run in a swapped page.
      if (siteWords(doc).indexOf(' swap ') < 0 || doc.querySelector('body script')) throw 0;
      // The page left keeps where it was scrolled to, even when its last scroll event is still to come.
      scrolls[entry] = window.pageYOffset;
      if (!back) window.history.pushState({ lvx: entry = Math.max(Date.now(), entry + 1) }, '', url);
      else if (back > 0) entry = back;
      moved = true;
      shown = pageOf(url);
      swapPage(doc);
      var heading = document.querySelector('main h1') || document.querySelector('h1, main');
      if (heading) {
        heading.tabIndex = -1;
        heading.focus({ preventScroll: true });
      }
      var target = url.split('#')[1] && document.getElementById(decodeURIComponent(url.split('#')[1]));
      window.scrollTo(0, back ? scrolls[entry] || 0 : target ? target.getBoundingClientRect().top + window.pageYOffset : 0);
      if (players[0]) players[0]._say(document.title);
    }).catch(() => {
      if (mine === turn) location[moved ? 'replace' : 'assign'](url);
    });
  }

  /**
   * Puts the new page in place of the old one. A player that the new page has too stays as it is,
   * where its element stands on the page (an audio element that leaves the page would stop); one
   * that it lacks is ended, and one that it brings is made.
   */
  function swapPage(doc) {
    var body = document.body;
    var next = document.importNode(doc.body, true);
    var keep = [];
    var i;
    for (i = players.length - 1; i >= 0; i--) {
      var root = players[i].root;
      var there = root.id && next.querySelector('[id="' + root.id + '"]');
      if (!there) players[i].destroy();
      else if (there.parentNode === next) keep.push(there._lvxKeep = root);
      else there.parentNode.replaceChild(root, there);
    }
    document.title = doc.title;
    var styles = document.head.querySelectorAll('style');
    for (i = 0; i < styles.length; i++) styles[i].remove();
    styles = doc.head.querySelectorAll('style');
    for (i = 0; i < styles.length; i++) document.head.appendChild(document.importNode(styles[i], true));
    for (i = body.childNodes.length - 1; i >= 0; i--) {
      if (keep.indexOf(body.childNodes[i]) < 0) body.removeChild(body.childNodes[i]);
    }
    var at = body.firstChild;
    while (next.firstChild) {
      var node = next.firstChild;
      var kept = node._lvxKeep;
      if (!kept) body.insertBefore(node, at);
      else if (next.removeChild(node) && kept === at) at = at.nextSibling;
      else body.insertBefore(kept, at);
    }
    var roots = body.querySelectorAll('.lumivox[id]');
    for (i = 0; i < roots.length; i++) {
      for (var k = 0; k < players.length && players[k].root !== roots[i]; k++) continue;
      // As the page's own start-up script would: one global per player, named by its id.
      if (k === players.length) window[roots[i].id] = new Lumivox('#' + roots[i].id);
    }
    layoutDocks();
  }

  function storeKey(player) {
    return 'lumivox ' + location.pathname.replace(/[^/]*$/, '') + ' ' + player.root.id;
  }

  window.Lumivox = Lumivox;
})(window);
