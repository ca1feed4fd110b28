// Sample media that the host makes itself, so the demo plays with no network:
// short synthesised pieces of music (WAV) and gradient covers (PNG).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DemoTrack {
    std::string file;  // file name of the audio, e.g. "aurora-drift.wav"
    std::string cover; // file name of the cover, e.g. "aurora-drift.png"
    double seconds;
    int bpm; // the tempo the piece is synthesised at
    std::string title, artist, genre, glow;
};

// The five demo pieces, each of a different length and character.
const std::vector<DemoTrack>& DemoTracks();

// The player's track record of a demo piece whose files are in mediaDir:
// its title, artist, genre, tempo and length as the music has them.
std::string DemoTrackRecord(const DemoTrack& t, const std::string& mediaDir);

// Where the demo goes when no folder is named: the user's own data folder
// ($XDG_DATA_HOME/lumivox/demo, else ~/.local/share/lumivox/demo), else
// lumivox-demo in the current folder.
std::string DefaultDemoFolder();

// 16-bit mono PCM WAV of one piece at the given sample rate.
std::vector<std::uint8_t> SynthesiseTrack(int index, int sampleRate = 22050);

// A square PNG with a diagonal two-colour gradient, a soft sun and bands.
std::vector<std::uint8_t> GradientCover(int index, int size = 320);

// Writes every demo track and cover into dir (created when missing).
void WriteDemoMedia(const std::string& dir);
