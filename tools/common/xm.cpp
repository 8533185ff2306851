// FastTracker 2 module writer: header, packed patterns, instruments with one
// 16-bit sample each. Field layout follows the XM 1.04 file format.
#include "xm.h"

#include "common.h"

static void put_Text(std::vector<uint8_t>& out, const std::string& s, size_t size)
{
    // Text is cut or zero-padded to exactly `size` bytes, so every field keeps its fixed width.
    for (size_t i = 0; i < size; i++) out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

static void put_Zeros(std::vector<uint8_t>& out, size_t n)
{
    out.insert(out.end(), n, 0);
}

static void put_Header(std::vector<uint8_t>& out, const XmSong& song)
{
    put_Text(out, "Extended Module: ", 17);
    put_Text(out, song.name, 20);
    out.push_back(0x1A);
    put_Text(out, "Morvek tools", 20);
    tool_Put16(out, 0x0104);
    // 276 counts this 4-byte field, eight 16-bit fields (16 bytes) and the 256-byte order table.
    tool_Put32(out, 276);
    tool_Put16(out, int(song.orders.size()));
    tool_Put16(out, song.restart);
    tool_Put16(out, song.channels);
    tool_Put16(out, int(song.patterns.size()));
    tool_Put16(out, int(song.instruments.size()));
    tool_Put16(out, 1);   // linear frequency table
    tool_Put16(out, song.speed);
    tool_Put16(out, song.tempo);
    // The order table is always 256 bytes; entries past the song's orders are zero.
    for (int i = 0; i < 256; i++) out.push_back(i < int(song.orders.size()) ? uint8_t(song.orders[i]) : 0);
}

// A cell in packed form: a flag byte naming the fields that follow, or the
// single flag 0x80 for an empty cell.
static void put_Cell(std::vector<uint8_t>& out, const XmCell& c)
{
    // Fields equal to zero are left out, so a cell with only note 49 and instrument 1 packs to
    // 0x83, 49, 1.
    uint8_t flags = 0x80;
    if (c.note) flags |= 1;
    if (c.instrument) flags |= 2;
    if (c.volume) flags |= 4;
    if (c.effect) flags |= 8;
    if (c.param) flags |= 16;
    out.push_back(flags);
    if (c.note) out.push_back(c.note);
    if (c.instrument) out.push_back(c.instrument);
    if (c.volume) out.push_back(c.volume);
    if (c.effect) out.push_back(c.effect);
    if (c.param) out.push_back(c.param);
}

static void put_Pattern(std::vector<uint8_t>& out, const XmPattern& p, int channels)
{
    if (int(p.cells.size()) != p.rows * channels) tool_Fail("pattern has %zu cells, not %d", p.cells.size(), p.rows * channels);
    std::vector<uint8_t> data;
    for (const XmCell& c : p.cells) put_Cell(data, c);
    // The packed size is stored in 16 bits, hence the limit.
    if (data.size() > 0xFFFF) tool_Fail("pattern data too large");
    // 9 is the header's length: this field (4 bytes), the packing type (1), the row count (2) and
    // the data size (2).
    tool_Put32(out, 9);
    out.push_back(0);
    tool_Put16(out, p.rows);
    tool_Put16(out, int(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

static void put_Envelope(std::vector<uint8_t>& out, const std::vector<XmEnvelopePoint>& env)
{
    if (env.size() > 12) tool_Fail("envelope has more than 12 points");
    for (const XmEnvelopePoint& p : env) {
        tool_Put16(out, p.tick);
        tool_Put16(out, p.value);
    }
    // Each envelope always takes 12 points of 4 bytes, 48 bytes in all.
    put_Zeros(out, 4 * (12 - env.size()));
}

static void put_Instrument(std::vector<uint8_t>& out, const XmInstrument& ins)
{
    // 263 matches the bytes written from here up to the sample header: 29 + 4 + 96 + 96 + 3 + 5 +
    // 2 + 4 + 2 + 22.
    tool_Put32(out, 263);
    put_Text(out, ins.name, 22);
    out.push_back(0);
    tool_Put16(out, 1);          // one sample
    tool_Put32(out, 40);         // sample header size
    put_Zeros(out, 96);          // every note plays sample 0
    put_Envelope(out, ins.envelope);
    put_Envelope(out, {});
    out.push_back(uint8_t(ins.envelope.size()));
    out.push_back(0);
    out.push_back(uint8_t(ins.sustain_point < 0 ? 0 : ins.sustain_point));
    put_Zeros(out, 2 + 3);       // volume loop, panning envelope points
    uint8_t vtype = ins.envelope.empty() ? 0 : 1;
    // Bit 0 turns the volume envelope on; bit 1 adds the sustain point.
    if (vtype && ins.sustain_point >= 0) vtype |= 2;
    out.push_back(vtype);
    out.push_back(0);
    put_Zeros(out, 4);           // vibrato
    tool_Put16(out, ins.fadeout);
    put_Zeros(out, 22);

    bool looped = ins.loop_length > 0;
    // Sample lengths and loop bounds are in bytes, two per 16-bit sample.
    tool_Put32(out, uint32_t(ins.samples.size() * 2));
    tool_Put32(out, uint32_t(looped ? ins.loop_start * 2 : 0));
    tool_Put32(out, uint32_t(looped ? ins.loop_length * 2 : 0));
    out.push_back(uint8_t(ins.volume));
    out.push_back(uint8_t(int8_t(ins.finetune)));
    // 0x10 marks 16-bit data; bit 0 adds a forward loop.
    out.push_back(uint8_t(0x10 | (looped ? 1 : 0)));
    out.push_back(uint8_t(ins.panning));
    out.push_back(uint8_t(int8_t(ins.relative_note)));
    out.push_back(0);
    put_Text(out, ins.name, 22);

    int16_t prev = 0;
    for (int16_t s : ins.samples) {
        // Each sample is stored as its difference from the one before, starting from 0 and
        // wrapping in 16 bits: samples 100 and 90 are written as 100 and 0xFFF6.
        tool_Put16(out, uint16_t(s - prev));
        prev = s;
    }
}

std::vector<uint8_t> tool_EncodeXm(const XmSong& song)
{
    if (song.orders.empty() || song.orders.size() > 256) tool_Fail("a song needs 1 to 256 orders");
    // Checking every order before writing means no bytes are produced for a song that names a
    // pattern it lacks.
    for (int o : song.orders)
        if (o < 0 || o >= int(song.patterns.size())) tool_Fail("order names missing pattern %d", o);
    std::vector<uint8_t> out;
    put_Header(out, song);
    // Patterns follow the header and instruments follow the patterns; the counts in the header
    // come from these same vectors.
    for (const XmPattern& p : song.patterns) put_Pattern(out, p, song.channels);
    for (const XmInstrument& ins : song.instruments) put_Instrument(out, ins);
    return out;
}

void tool_WriteXm(const std::string& path, const XmSong& song)
{
    tool_WriteFile(path, tool_EncodeXm(song));
}
