// The module's player markup passes html-validate's recommended rules, whatever the settings
// switch on or off and whatever the texts hold.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { HtmlValidate } = require('html-validate');
const { playerMarkup, track } = require('./helper');

const HOSTILE = '"><b>&amp; \'x\' </h3>';
const CASES = {
  defaults: {},
  cards: { playlistMode: 2 },
  compact: { layout: 1, rotateCover: true },
  'no drawer': { playlistMode: 0 },
  'no tracks': { tracks: [] },
  'one untitled track': { tracks: [track('', '', { cover: '', artist: '' })] },
  'everything off': {
    showPlaylist: false, showArtwork: false, showEqualizer: false, showShuffle: false, showPrevious: false,
    showPlay: false, showNext: false, showRepeat: false, showProgress: false, showVolume: false, showMini: false,
  },
  'hostile texts': {
    labelEmpty: HOSTILE, labelAria: HOSTILE, labelPlaylist: HOSTILE, labelSearch: HOSTILE, labelReady: HOSTILE,
    labelVolume: HOSTILE, labelMini: HOSTILE, tracks: [track(HOSTILE, HOSTILE, { artist: HOSTILE })],
  },
};

test('the published markup has no html-validate error under the recommended rules', async () => {
  const validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
  const found = [];
  for (const [name, options] of Object.entries(CASES)) {
    const page = '<!DOCTYPE html>\n<html lang="en"><head><title>Player</title></head><body>\n' +
      playerMarkup(options) + '</body></html>\n';
    const report = await validator.validateString(page);
    for (const result of report.results) {
      for (const m of result.messages) if (m.severity === 2) found.push(name + ': ' + m.ruleId + ' ' + m.message);
    }
  }
  assert.deepEqual(found, []);
});
