/* Lumivox player runtime: one instance per player root, driven by the markup. */
(function (window) {
  'use strict';

  var document = window.document;
  var navigator = window.navigator || {};
  var PLAY_TEXT = '\u25B6';
  var PAUSE_TEXT = '\u275A\u275A';
  var MUTED_TEXT = '\uD83D\uDD07';
  var SOUND_TEXT = '\uD83D\uDD0A';
  var sessionOwner = null;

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
    var percent = max === min ? 0 : (value - min) / (max - min) * 100;
    input.style.setProperty('--range-progress', percent + '%');
  }

  function hasDuration(audio) {
    var d = audio.duration;
    return d > 0 && isFinite(d);
  }

  function on(el, type, fn) {
    if (el) el.addEventListener(type, fn);
  }

  function setPressed(el, pressed) {
    if (!el) return;
    el.classList.toggle('active', pressed);
    el.setAttribute('aria-pressed', pressed ? 'true' : 'false');
  }

  function make(tag, className, text) {
    var el = document.createElement(tag);
    if (className) el.className = className;
    if (text != null) el.textContent = text;
    return el;
  }

  /** A playlist card without its track: the cover, the three texts and the six-bar wave. */
  function cardTemplate() {
    var card = make('button', 'lvx-track-card');
    card.type = 'button';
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
  function trackCard(player, track) {
    var index = track.index;
    var entry = player.cards[index];
    if (!entry) {
      var card = (player.cardTemplate || (player.cardTemplate = cardTemplate())).cloneNode(true);
      var img = card.firstChild;
      var texts = card.childNodes[1].childNodes;
      img.src = track.cover;
      img.alt = '';
      img.setAttribute('loading', 'lazy');
      entry = player.cards[index] = {
        card: card, img: img, title: texts[0], artist: texts[1], tag: texts[2], cover: track.cover
      };
      // One click listener on the grid serves every card (renderPlaylist), found by this index.
      card.lvxIndex = index;
    }
    if (entry.cover !== track.cover) entry.img.src = entry.cover = track.cover;
    if (entry.titleText !== track.title) entry.title.textContent = entry.titleText = track.title;
    if (entry.artistText !== track.artist) entry.artist.textContent = entry.artistText = track.artist;
    var tag = track.duration ? track.category + ' / ' + track.duration : track.category;
    if (entry.tagText !== tag) entry.tag.textContent = entry.tagText = tag;
    // A card that was filtered out missed the track changes in between.
    var active = index === player.currentIndex;
    if (entry.active !== active) {
      entry.card.className = active ? 'lvx-track-card active' : 'lvx-track-card';
      entry.active = active;
    }
    return entry.card;
  }

  /**
   * Makes the nodes the parent's only children, in this order. A browser pays for every node
   * that leaves or enters the page, so nodes already in place stay: a keystroke that keeps every
   * card moves none. Stamping marks the nodes of this render without a lookup table.
   */
  function placeChildren(parent, nodes, stamp) {
    var i;
    var child;
    for (i = 0; i < nodes.length; i++) nodes[i].lvxStamp = stamp;
    var kept = 0;
    for (child = parent.firstChild; child; child = child.nextSibling) {
      if (child.lvxStamp === stamp) kept++;
    }
    if (parent.childNodes.length - kept >= kept) {
      // Emptying the parent at once is cheaper than taking most of its nodes out one by one.
      parent.textContent = '';
      var fragment = document.createDocumentFragment();
      for (i = 0; i < nodes.length; i++) fragment.appendChild(nodes[i]);
      parent.appendChild(fragment);
      return;
    }
    for (child = parent.firstChild; child;) {
      var next = child.nextSibling;
      if (child.lvxStamp !== stamp) parent.removeChild(child);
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

  /** Builds the player inside the first element that matches the selector. */
  function Lumivox(selector) {
    if (!(this instanceof Lumivox)) return new Lumivox(selector);
    this.tracks = [];
    // One card per track index, built when first shown and kept for every later render.
    this.cards = [];
    this.renders = 0;
    this.root = findRoot(selector);
    if (!this.root) return;

    var root = this.root;
    var find = function (sel) { return root.querySelector(sel); };
    this.shell = find('.lvx-shell');
    this.glow = find('.lvx-ambient-glow');
    this.audio = find('audio');
    this.cover = find('.lvx-cover');
    this.artStage = find('.lvx-art-stage');
    this.title = find('.lvx-title');
    this.artist = find('.lvx-artist');
    this.playBtn = find('.lvx-play');
    this.prevBtn = find('.lvx-prev');
    this.nextBtn = find('.lvx-next');
    this.repeatBtn = find('.lvx-repeat');
    this.shuffleBtn = find('.lvx-shuffle');
    this.muteBtn = find('.lvx-mute');
    this.playlistBtn = find('.lvx-playlist-toggle');
    this.miniBtn = find('.lvx-mini-toggle');
    this.progress = find('.lvx-progress');
    this.volume = find('.lvx-volume');
    this.current = find('.lvx-current');
    this.duration = find('.lvx-duration');
    this.trackGrid = find('.lvx-track-grid');
    this.search = find('.lvx-search');
    this.category = find('.lvx-category');
    this.tracks = Array.prototype.slice.call(root.querySelectorAll('.lvx-track'));
    this.emptyLabel = root.getAttribute('data-label-empty') || 'No matching tracks found.';
    this.currentIndex = 0;
    this.shuffle = false;
    this.repeat = false;
    this.lastVolume = this.volume ? Number(this.volume.value) : 0.78;

    this.bind();
    this.buildCategories();
    this.loadTrack(0, false);
    if (this.audio && this.volume) this.audio.volume = Number(this.volume.value);
    setRangeFill(this.progress);
    setRangeFill(this.volume);
  }

  /** The track of a data button, with defaults for missing attributes; null past the list. */
  Lumivox.prototype.getTrack = function (index) {
    var el = this.tracks[index];
    if (!el) return null;
    var get = function (name, fallback) { return el.getAttribute(name) || fallback; };
    return {
      src: get('data-src', ''),
      title: get('data-title', 'Track'),
      artist: get('data-artist', 'Artist'),
      cover: get('data-cover', ''),
      category: get('data-category', get('data-genre', 'Audio')),
      glow: get('data-glow', ''),
      duration: get('data-duration', '')
    };
  };

  /** Appends one option per distinct genre, in code-unit order, after "All genres". */
  Lumivox.prototype.buildCategories = function () {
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
  };

  /** Tracks that pass the search text (title and artist) and the genre filter, with their index. */
  Lumivox.prototype.visibleTracks = function () {
    var term = this.search ? this.search.value.trim().toLowerCase() : '';
    var chosen = this.category ? this.category.value : 'ALL';
    var result = [];
    for (var i = 0; i < this.tracks.length; i++) {
      var track = this.getTrack(i);
      var text = (track.title + ' ' + track.artist).toLowerCase();
      if (text.indexOf(term) !== -1 && (chosen === 'ALL' || chosen === track.category)) {
        track.index = i;
        result.push(track);
      }
    }
    return result;
  };

  /** Shows the card of every track that passes the filters, in track order, or the empty label. */
  Lumivox.prototype.renderPlaylist = function () {
    var grid = this.trackGrid;
    if (!grid) return;
    if (!this.gridClicks) {
      var self = this;
      this.gridClicks = true;
      grid.addEventListener('click', function (e) {
        for (var el = e.target; el && el !== grid; el = el.parentNode) {
          if (el.lvxIndex != null && el.parentNode === grid) return self.loadTrack(el.lvxIndex, true);
        }
      });
      // The glass behind the drawer is blurred anew for every frame in which the list moves;
      // while it scrolls, the drawer shows its fill without the blur, and takes it back at rest.
      var still;
      grid.addEventListener('scroll', function () {
        if (self.shell) self.shell.classList.add('is-scrolling');
        clearTimeout(still);
        still = setTimeout(function () { if (self.shell) self.shell.classList.remove('is-scrolling'); }, 250);
      }, { passive: true });
    }
    var list = this.visibleTracks();
    var nodes = [];
    for (var i = 0; i < list.length; i++) nodes.push(trackCard(this, list[i]));
    if (!nodes.length) nodes.push(make('div', 'lvx-empty', this.emptyLabel));
    placeChildren(grid, nodes, ++this.renders);
  };

  /** Lets the theme's glow gradient show again. */
  Lumivox.prototype.applyGlow = function (track) {
    if (this.glow) this.glow.style.removeProperty('background');
  };

  /** Makes a track current (wrapping at both ends) and optionally starts it. */
  Lumivox.prototype.loadTrack = function (index, autoplay) {
    var n = this.tracks.length;
    if (!n) return;
    this.currentIndex = ((index % n) + n) % n;
    var track = this.getTrack(this.currentIndex);
    if (this.audio) this.audio.src = track.src;
    if (this.cover) {
      this.cover.src = track.cover;
      this.cover.alt = track.title + ' by ' + track.artist;
    }
    if (this.title) this.title.textContent = track.title;
    if (this.artist) this.artist.textContent = track.artist + ' \u00B7 ' + track.category;
    this.applyGlow(track);
    if (this.progress) this.progress.value = 0;
    if (this.current) this.current.textContent = '0:00';
    if (this.duration) this.duration.textContent = '0:00';
    setRangeFill(this.progress);
    this.renderPlaylist();
    if (autoplay) this.playAudio();
  };

  /** Starts playback; a refused start shows the paused state. */
  Lumivox.prototype.playAudio = function () {
    var self = this;
    if (!this.audio) return;
    var started = this.audio.play();
    if (started && typeof started.then === 'function') {
      started.then(function () { self.syncPlay(true); }, function () { self.syncPlay(false); });
    } else {
      this.syncPlay(true);
    }
  };

  /** Shows the playing or paused state. */
  Lumivox.prototype.syncPlay = function (isPlaying) {
    if (this.root) this.root.classList.toggle('is-playing', isPlaying);
    if (this.shell) this.shell.classList.toggle('is-playing', isPlaying);
    if (this.playBtn) {
      this.playBtn.textContent = isPlaying ? PAUSE_TEXT : PLAY_TEXT;
      this.playBtn.setAttribute('aria-label', isPlaying ? 'Pause' : 'Play');
    }
    this.updateMediaSession(isPlaying);
  };

  Lumivox.prototype.pauseAudio = function () {
    if (this.audio) this.audio.pause();
    this.syncPlay(false);
  };

  Lumivox.prototype.togglePlay = function () {
    if (this.audio && this.audio.paused) this.playAudio();
    else this.pauseAudio();
  };

  /** Next track, or a random other one with shuffle on. */
  Lumivox.prototype.nextTrack = function () {
    var n = this.tracks.length;
    if (this.shuffle && n > 1) {
      var next;
      do {
        next = Math.floor(Math.random() * n);
      } while (next === this.currentIndex);
      this.loadTrack(next, true);
    } else {
      this.loadTrack(this.currentIndex + 1, true);
    }
  };

  /** Restarts the track after its first 4 seconds, else goes to the previous one. */
  Lumivox.prototype.previousTrack = function () {
    if (this.audio && this.audio.currentTime > 4) this.audio.currentTime = 0;
    else this.loadTrack(this.currentIndex - 1, true);
  };

  Lumivox.prototype.setMini = function (isMini) {
    if (this.shell) this.shell.classList.toggle('mini', isMini);
    if (this.root) this.root.classList.toggle('is-mini', isMini);
    setPressed(this.miniBtn, isMini);
  };

  /** The playing player owns the system media controls (lock screen, media keys). */
  Lumivox.prototype.updateMediaSession = function (isPlaying) {
    var session = navigator.mediaSession;
    if (!session || !this.audio) return;
    if (!isPlaying) {
      if (sessionOwner === this) session.playbackState = 'paused';
      return;
    }
    var self = this;
    var audio = this.audio;
    var track = this.getTrack(this.currentIndex);
    if (track && typeof window.MediaMetadata === 'function') {
      session.metadata = new window.MediaMetadata({
        title: track.title,
        artist: track.artist,
        artwork: track.cover ? [{ src: track.cover }] : []
      });
    }
    session.playbackState = 'playing';
    if (sessionOwner === this) return;
    sessionOwner = this;
    var actions = {
      play: function () { self.playAudio(); },
      pause: function () { self.pauseAudio(); },
      previoustrack: function () { self.previousTrack(); },
      nexttrack: function () { self.nextTrack(); },
      seekto: function (details) {
        if (hasDuration(audio) && isFinite(details.seekTime)) {
          audio.currentTime = Math.min(Math.max(details.seekTime, 0), audio.duration);
        }
      }
    };
    for (var name in actions) {
      // Browsers throw for actions they do not know instead of ignoring them.
      try { session.setActionHandler(name, actions[name]); } catch (e) { /* unsupported */ }
    }
  };

  /** Attaches every handler; a player without an audio element stays still. */
  Lumivox.prototype.bind = function () {
    var self = this;
    var audio = this.audio;
    if (!audio) return;

    function showMute() {
      if (self.muteBtn) self.muteBtn.textContent = audio.muted ? MUTED_TEXT : SOUND_TEXT;
    }

    setPressed(this.repeatBtn, false);
    setPressed(this.shuffleBtn, false);
    setPressed(this.playlistBtn, false);
    setPressed(this.miniBtn, false);

    on(this.playBtn, 'click', function () { self.togglePlay(); });
    on(this.nextBtn, 'click', function () { self.nextTrack(); });
    on(this.prevBtn, 'click', function () { self.previousTrack(); });
    on(this.repeatBtn, 'click', function () {
      self.repeat = !self.repeat;
      audio.loop = self.repeat;
      setPressed(self.repeatBtn, self.repeat);
    });
    on(this.shuffleBtn, 'click', function () {
      self.shuffle = !self.shuffle;
      setPressed(self.shuffleBtn, self.shuffle);
    });
    on(this.playlistBtn, 'click', function () {
      var open = self.shell ? self.shell.classList.toggle('drawer-open') : false;
      setPressed(self.playlistBtn, open);
      if (open) self.setMini(false);
    });
    on(this.miniBtn, 'click', function () {
      self.setMini(!self.root.classList.contains('is-mini'));
      if (self.shell) self.shell.classList.remove('drawer-open');
      setPressed(self.playlistBtn, false);
    });
    on(this.artStage, 'click', function () {
      if (self.shell && self.shell.classList.contains('mini')) self.setMini(false);
    });
    on(audio, 'loadedmetadata', function () {
      if (self.duration) self.duration.textContent = formatTime(audio.duration);
    });
    on(audio, 'timeupdate', function () {
      var d = audio.duration;
      var percent = d > 0 ? audio.currentTime / d * 100 : 0;
      if (self.progress) self.progress.value = percent;
      if (self.current) self.current.textContent = formatTime(audio.currentTime);
      setRangeFill(self.progress);
    });
    on(audio, 'ended', function () {
      if (!self.repeat) self.nextTrack();
    });
    on(this.progress, 'input', function () {
      // A stream reports an infinite duration, and seeking to Infinity throws.
      if (!hasDuration(audio)) return;
      audio.currentTime = self.progress.value / 100 * audio.duration;
      setRangeFill(self.progress);
    });
    on(this.volume, 'input', function () {
      var v = Number(self.volume.value);
      audio.volume = v;
      audio.muted = v === 0;
      if (v > 0) self.lastVolume = v;
      showMute();
      setRangeFill(self.volume);
    });
    on(this.muteBtn, 'click', function () {
      audio.muted = !audio.muted;
      if (self.volume) {
        self.volume.value = audio.muted ? 0 : (self.lastVolume || 0.78);
        audio.volume = Number(self.volume.value);
        setRangeFill(self.volume);
      }
      showMute();
    });
    on(this.search, 'input', function () { self.renderPlaylist(); });
    on(this.category, 'change', function () { self.renderPlaylist(); });
  };

  window.Lumivox = Lumivox;
})(window);
