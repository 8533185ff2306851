// Tracker module composer: turns a score text into an XM module with
// synthesized instruments.  Usage: compose SCORE OUT.xm
//
// The score is read line by line; a '#' that starts a word starts a comment
// (one inside a word is a sharp). Statements:
//   song NAME                  module name
//   speed N / tempo N          ticks per row, beats per minute
//   channels C1 C2 ...         channel names, left to right
//   instrument NAME KIND key=value ...
//       KIND: kick snare hat crash (noise and drum one-shots), stab (plucked
//       power chord), bass lead pad (looped, additive waveforms).
//       keys: volume pan note (the note of 'x', default C4; one-shots
//       sound as made at C4) length (ms, one-shots) pitch drop (kick sweep,
//       Hz) tone (snare body, Hz) attack decay sustain release (volume
//       envelope in ticks, level 0..64, fade-out after key off) bright
//       (harmonics) detune (N: voices of N-1, N, N+1 cycles a loop; 1: one)
//   track NAME INSTRUMENT step N : TOKENS     one token every N rows
//   track NAME INSTRUMENT at R R ... : TOKENS tokens on the listed rows
//       Tokens repeat until every row slot is filled. A token is a note
//       (C4, F#3, Bb2), 'x' (the instrument's note), '.' (nothing) or
//       '^' (key off); ':V' after a note sets its volume 0..64 and '*N'
//       repeats the token. '|' is ignored (bar lines for the eye).
//   echo NAME TRACK ROWS VOLUME  a copy of TRACK, ROWS later, its notes at
//       VOLUME (what falls past the pattern's end is dropped)
//   pattern NAME [from=OTHER] [tempo=N] CHANNEL=TRACK ...   '-' leaves a
//       channel empty; tempo=N sets the tempo from the pattern's first row
//       on (an Fxx effect in the first channel), so phrases can be timed
//   order NAME NAME*N ...      appends to the order list
// Every pattern has 64 rows. Samples are computed, noise from a fixed seed,
// so the same score always gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "common.h"
#include "files.h"
#include "xm.h"

static const int ROWS = 64;
static const int CYCLE = 256;          // samples per waveform cycle
static const double C4_HZ = 261.6256;  // pitch of the key C-4

struct Score {
    XmSong song;
    std::vector<std::string> channels;
    std::map<std::string, int> instruments;   // name -> 1-based slot
    std::map<std::string, int> default_note;
    std::map<std::string, std::vector<XmCell>> tracks;   // 64 cells each
    std::map<std::string, std::vector<std::string>> patterns;   // channel -> track
    std::map<std::string, int> pattern_index;
    std::string file;
    int line = 0;
};

[[noreturn]] static void fail(const Score& s, const std::string& what)
{
    tool_Fail("%s:%d: %s", s.file.c_str(), s.line, what.c_str());
}

static int to_Int(const Score& s, const std::string& text, int lo, int hi)
{
    char* end;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < lo || v > hi)
        fail(s, "bad number '" + text + "' (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
    return int(v);
}

// "C4", "F#3", "Bb2" -> XM note 1..96 (C-0 is 1); 0 when malformed.
static int parse_Note(const std::string& t)
{
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return 0;
    int semi = base[t[0] - 'A'];
    size_t i = 1;
    if (t[i] == '#') semi++, i++;
    else if (t[i] == 'b') semi--, i++;
    if (i + 1 != t.size() || t[i] < '0' || t[i] > '7') return 0;
    int n = (t[i] - '0') * 12 + semi + 1;
    return n >= 1 && n <= 96 ? n : 0;
}

// ---- sound synthesis -------------------------------------------------------

static uint32_t noise_state = 0x2545F491;
static double noise()
{
    noise_state = noise_state * 1664525u + 1013904223u;
    return double(noise_state >> 8) / double(1 << 23) - 1.0;
}

static int16_t clip(double v)
{
    return int16_t(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
}

// Band-limited saw (odd_only: square) from `harmonics` partials, phase in cycles.
static double additive(double phase, int harmonics, bool odd_only)
{
    double v = 0;
    for (int h = 1; h <= harmonics; h += odd_only ? 2 : 1) v += sin(2 * M_PI * h * phase) / h;
    return v;
}

// Samples per second the key C-4 plays the tuned instruments at, and the
// relative note and finetune that make a CYCLE-sample period sound as C4.
static void tune(XmInstrument& ins)
{
    double semis = 12 * log2(C4_HZ * CYCLE / 8363.0);
    ins.relative_note = int(floor(semis));
    ins.finetune = int(lround((semis - floor(semis)) * 128));
    if (ins.finetune > 127) ins.relative_note++, ins.finetune -= 128;
}

static double rate_C4() { return C4_HZ * CYCLE; }

struct Params {
    std::map<std::string, double> v;
    double get(const char* k, double d) const
    {
        auto it = v.find(k);
        return it == v.end() ? d : it->second;
    }
};

static void make_Drum(XmInstrument& ins, const std::string& kind, const Params& p)
{
    double sr = rate_C4();
    tune(ins);
    int n = int(p.get("length", kind == "kick" ? 380 : kind == "snare" ? 220 : kind == "hat" ? 60 : 1400) * sr / 1000);
    double phase = 0, hp = 0, prev = 0;
    for (int i = 0; i < n; i++) {
        double t = i / sr, left = 1.0 - double(i) / n, v = 0;
        if (kind == "kick") {
            double f = p.get("drop", 48) + (p.get("pitch", 160) - p.get("drop", 48)) * exp(-t * 28);
            phase += f / sr;
            v = sin(2 * M_PI * phase) * exp(-t * 7) + (i < 60 ? noise() * 0.3 * (1 - i / 60.0) : 0);
        } else if (kind == "snare") {
            phase += p.get("tone", 185) / sr;
            double nz = noise();
            hp = nz - prev, prev = nz;
            v = sin(2 * M_PI * phase) * exp(-t * 30) * 0.7 + (hp * 0.45 + nz * 0.25) * exp(-t * 16);
        } else {
            double nz = noise();
            hp = nz - prev, prev = nz;
            v = hp * 0.5 * exp(-t * (kind == "hat" ? 60 : 3.2));
        }
        ins.samples.push_back(clip(v * left * 26000));
    }
}

static void make_Stab(XmInstrument& ins, const Params& p)
{
    tune(ins);
    int n = int(p.get("length", 450) * rate_C4() / 1000), h = int(p.get("bright", 10));
    for (int i = 0; i < n; i++) {
        double ph = double(i) / CYCLE, t = i / rate_C4();
        double v = additive(ph, h, false) + additive(ph * 1.4983, h, false) * 0.8 + additive(ph * 2, h / 2, false) * 0.6;
        ins.samples.push_back(clip(v * exp(-t * 6) * (1.0 - double(i) / n) * 9000));
    }
}

// A loop of N cycles holding oscillators at N-1, N and N+1 cycles (detune N)
// so that the chorus of slightly detuned voices repeats seamlessly.
static void make_Looped(XmInstrument& ins, const std::string& kind, const Params& p)
{
    tune(ins);
    int h = int(p.get("bright", kind == "bass" ? 12 : kind == "lead" ? 15 : 8));
    int n = int(p.get("detune", kind == "bass" ? 1 : kind == "lead" ? 160 : 96));
    bool odd = kind == "lead";
    std::vector<int> voices = n == 1 ? std::vector<int>{1} : kind == "lead" ? std::vector<int>{n, n + 1}
                                                                             : std::vector<int>{n - 1, n, n + 1};
    int len = CYCLE * n;
    for (int i = 0; i < len; i++) {
        double v = 0;
        for (int c : voices) v += additive(double(i) * c / len, h, odd);
        if (kind == "bass") v += 0.6 * sin(2 * M_PI * i / CYCLE);   // sub weight under the saw
        ins.samples.push_back(clip(v * 11000 / voices.size()));
    }
    ins.loop_start = 0;
    ins.loop_length = len;
}

static void make_Envelope(XmInstrument& ins, const Params& p)
{
    int attack = int(p.get("attack", 0)), decay = int(p.get("decay", 0)), sustain = int(p.get("sustain", 64));
    ins.envelope.push_back({0, attack ? 0 : 64});
    if (attack) ins.envelope.push_back({attack, 64});
    if (decay) ins.envelope.push_back({attack + decay, sustain});
    if (ins.envelope.size() == 1) ins.envelope.push_back({1, 64});
    ins.sustain_point = int(ins.envelope.size()) - 1;
    ins.fadeout = int(p.get("release", 1024));
}

static void add_Instrument(Score& s, std::istringstream& in)
{
    std::string name, kind, kv;
    if (!(in >> name >> kind)) fail(s, "instrument needs a name and a kind");
    if (s.instruments.count(name)) fail(s, "instrument '" + name + "' defined twice");
    static const char* keys[] = {"volume", "pan", "note", "length", "attack", "decay", "sustain", "release",
                                 "bright", "detune", "pitch", "drop", "tone"};
    Params p;
    int note = 49;
    while (in >> kv) {
        size_t eq = kv.find('=');
        std::string k = kv.substr(0, eq), v = eq == std::string::npos ? "" : kv.substr(eq + 1);
        bool known = false;
        for (const char* key : keys) known |= k == key;
        if (!known || v.empty()) fail(s, "bad instrument setting '" + kv + "'");
        if (k == "note") {
            note = parse_Note(v);
            if (!note) fail(s, "bad note '" + v + "'");
            continue;
        }
        char* end;
        p.v[k] = strtod(v.c_str(), &end);
        if (*end) fail(s, "bad number in '" + kv + "'");
    }
    XmInstrument ins;
    ins.name = name;
    if (kind == "kick" || kind == "snare" || kind == "hat" || kind == "crash") make_Drum(ins, kind, p);
    else if (kind == "stab") make_Stab(ins, p);
    else if (kind == "bass" || kind == "lead" || kind == "pad") {
        make_Looped(ins, kind, p);
        make_Envelope(ins, p);
    } else fail(s, "unknown instrument kind '" + kind + "'");
    ins.volume = std::clamp(int(p.get("volume", 64)), 0, 64);
    ins.panning = std::clamp(int(p.get("pan", 128)), 0, 255);
    s.song.instruments.push_back(ins);
    s.instruments[name] = int(s.song.instruments.size());
    s.default_note[name] = note;
}

// ---- tracks, patterns, orders ---------------------------------------------

static XmCell parse_Token(const Score& s, const std::string& tok, const std::string& instrument)
{
    XmCell c;
    std::string t = tok;
    size_t colon = t.find(':');
    if (colon != std::string::npos) {
        c.volume = uint8_t(0x10 + to_Int(s, t.substr(colon + 1), 0, 64));
        t = t.substr(0, colon);
    }
    if (t == ".") return c;
    if (t == "^") c.note = 97;
    else {
        c.note = uint8_t(t == "x" ? s.default_note.at(instrument) : parse_Note(t));
        if (!c.note) fail(s, "bad note '" + tok + "'");
        c.instrument = uint8_t(s.instruments.at(instrument));
    }
    return c;
}

static std::vector<XmCell> expand_Tokens(const Score& s, std::istringstream& in, const std::string& instrument)
{
    std::vector<XmCell> cells;
    std::string tok;
    while (in >> tok) {
        if (tok == "|") continue;
        int times = 1;
        size_t star = tok.find('*');
        if (star != std::string::npos) {
            times = to_Int(s, tok.substr(star + 1), 1, ROWS);
            tok = tok.substr(0, star);
        }
        XmCell c = parse_Token(s, tok, instrument);
        cells.insert(cells.end(), times, c);
    }
    if (cells.empty()) fail(s, "track has no notes");
    return cells;
}

static void add_Track(Score& s, std::istringstream& in)
{
    std::string name, instrument, mode, word;
    if (!(in >> name >> instrument >> mode)) fail(s, "track needs a name, an instrument and 'step' or 'at'");
    if (!s.instruments.count(instrument)) fail(s, "unknown instrument '" + instrument + "'");
    if (s.tracks.count(name)) fail(s, "track '" + name + "' defined twice");
    std::vector<int> rows;
    if (mode == "step") {
        in >> word;
        int step = to_Int(s, word, 1, ROWS);
        for (int r = 0; r < ROWS; r += step) rows.push_back(r);
        in >> word;
    } else if (mode == "at") {
        while (in >> word && word != ":") rows.push_back(to_Int(s, word, 0, ROWS - 1));
    } else fail(s, "track mode must be 'step' or 'at', not '" + mode + "'");
    if (word != ":" || rows.empty()) fail(s, "track needs rows, then ':' and its notes");
    std::vector<XmCell> tokens = expand_Tokens(s, in, instrument);
    std::vector<XmCell> cells(ROWS);
    for (size_t i = 0; i < rows.size(); i++) cells[rows[i]] = tokens[i % tokens.size()];
    s.tracks[name] = cells;
}

static void add_Echo(Score& s, std::istringstream& in)
{
    std::string name, source, rows, volume;
    if (!(in >> name >> source >> rows >> volume)) fail(s, "echo needs a name, a track, rows and a volume");
    if (s.tracks.count(name)) fail(s, "track '" + name + "' defined twice");
    if (!s.tracks.count(source)) fail(s, "unknown track '" + source + "'");
    int delay = to_Int(s, rows, 1, ROWS - 1);
    uint8_t level = uint8_t(0x10 + to_Int(s, volume, 0, 64));
    std::vector<XmCell> cells(ROWS);
    for (int r = 0; r + delay < ROWS; r++) {
        cells[r + delay] = s.tracks[source][r];
        if (cells[r + delay].instrument) cells[r + delay].volume = level;
    }
    s.tracks[name] = cells;
}

static int channel_Of(const Score& s, const std::string& name)
{
    for (size_t i = 0; i < s.channels.size(); i++)
        if (s.channels[i] == name) return int(i);
    fail(s, "unknown channel '" + name + "'");
}

static void add_Pattern(Score& s, std::istringstream& in)
{
    std::string name, kv;
    if (s.channels.empty()) fail(s, "channels must come before the patterns");
    if (!(in >> name)) fail(s, "pattern needs a name");
    if (s.patterns.count(name)) fail(s, "pattern '" + name + "' defined twice");
    std::vector<std::string> tracks(s.channels.size(), "-");
    int tempo = 0;
    while (in >> kv) {
        size_t eq = kv.find('=');
        if (eq == std::string::npos) fail(s, "expected CHANNEL=TRACK, got '" + kv + "'");
        std::string k = kv.substr(0, eq), v = kv.substr(eq + 1);
        if (k == "from") {
            if (!s.patterns.count(v)) fail(s, "unknown pattern '" + v + "'");
            tracks = s.patterns[v];
            continue;
        }
        if (k == "tempo") {
            tempo = to_Int(s, v, 32, 255);
            continue;
        }
        if (v != "-" && !s.tracks.count(v)) fail(s, "unknown track '" + v + "'");
        tracks[channel_Of(s, k)] = v;
    }
    XmPattern p;
    p.rows = ROWS;
    p.cells.resize(ROWS * s.channels.size());
    for (size_t c = 0; c < tracks.size(); c++)
        if (tracks[c] != "-")
            for (int r = 0; r < ROWS; r++) p.cells[r * tracks.size() + c] = s.tracks[tracks[c]][r];
    if (tempo) {
        p.cells[0].effect = 0x0F;
        p.cells[0].param = uint8_t(tempo);
    }
    s.patterns[name] = tracks;
    s.pattern_index[name] = int(s.song.patterns.size());
    s.song.patterns.push_back(p);
}

static void add_Orders(Score& s, std::istringstream& in)
{
    std::string word;
    while (in >> word) {
        int times = 1;
        size_t star = word.find('*');
        if (star != std::string::npos) {
            times = to_Int(s, word.substr(star + 1), 1, 256);
            word = word.substr(0, star);
        }
        if (!s.pattern_index.count(word)) fail(s, "unknown pattern '" + word + "'");
        s.song.orders.insert(s.song.orders.end(), times, s.pattern_index[word]);
    }
}

static void read_Statement(Score& s, const std::string& text)
{
    std::istringstream in(text);
    std::string word, arg;
    if (!(in >> word)) return;
    if (word == "song") std::getline(in >> std::ws, s.song.name);
    else if (word == "speed" && in >> arg) s.song.speed = to_Int(s, arg, 1, 31);
    else if (word == "tempo" && in >> arg) s.song.tempo = to_Int(s, arg, 32, 255);
    else if (word == "channels") {
        if (!s.channels.empty()) fail(s, "channels given twice");
        while (in >> arg) s.channels.push_back(arg);
        if (s.channels.empty() || s.channels.size() > 32) fail(s, "1 to 32 channels needed");
        s.song.channels = int(s.channels.size());
    } else if (word == "instrument") add_Instrument(s, in);
    else if (word == "track") add_Track(s, in);
    else if (word == "echo") add_Echo(s, in);
    else if (word == "pattern") add_Pattern(s, in);
    else if (word == "order") add_Orders(s, in);
    else fail(s, "unknown statement '" + word + "'");
}

// Where the line's comment begins: a '#' that starts a word. One inside a
// word is the sharp of a note (F#3).
static size_t comment_Start(const std::string& text)
{
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) return i;
    return std::string::npos;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: compose SCORE OUT.xm\n");
        return 2;
    }
    Score s;
    s.file = argv[1];
    std::ifstream f(argv[1]);
    if (!f) tool_Fail("cannot read '%s'", argv[1]);
    std::string text;
    while (std::getline(f, text)) {
        s.line++;
        read_Statement(s, text.substr(0, comment_Start(text)));
    }
    s.line = 0;
    if (s.song.orders.empty()) fail(s, "the score has no order list");
    tool_CheckFiles({argv[1]}, {argv[2]});
    tool_WriteXm(argv[2], s.song);
    return 0;
}
