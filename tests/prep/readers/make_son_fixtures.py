#!/usr/bin/python3
"""Writes the SON (*.SMR) fixtures of the SON reader tests into son/.

Run with /usr/bin/python3 (numpy). Every file is version 5: a 512-byte file
header, 140-byte channel headers, and per channel a chain of data blocks (a
20-byte block header: predecessor, successor, start time, end time, channel,
item count; then the 16-bit samples). Samples are known functions of their
index, so the tests can check every value and its order.

With --neo the version-5 files are read back with python3-neo's
Spike2RawIO, an independent SON reader, and its samples, order and rates are
compared with the generator's (by hand, not part of the tests).
"""
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "son")


def wave_samples(n, channel):
    """The samples of a waveform channel: index 0 of channel 1 is 6553."""
    i = np.arange(n, dtype=np.int64)
    v = ((i * 37 + channel * 1000) % 20001) - 10000
    if channel == 1:
        v[0] = 6553
    return v.astype(np.int16)


def text(s, size):
    b = s.encode("latin-1")
    return bytes([len(b)]) + b + b"\0" * (size - len(b))


class Channel:
    def __init__(self, kind=1, title="", comment="", units="", scale=1.0, offset=0.0,
                 divide=10, ideal=0.0, samples=None, max_items=1000, order=None):
        self.kind, self.title, self.comment, self.units = kind, title, comment, units
        self.scale, self.offset, self.divide, self.ideal = scale, offset, divide, ideal
        self.samples = samples if samples is not None else np.zeros(0, np.int16)
        self.max_items = max_items
        # The storage order of the blocks in the file (chain order is 0, 1, ...).
        self.order = order


def build(channels, ident=b"(C) CED 87", time_units=1, time_per_adc=10,
          stamp=(0, 7, 5, 9, 5, 3), year=2004, comment="generated", count=None,
          successors=None, items=None):
    """The bytes of a SON file. `successors` maps (channel, block) to a
    replacement successor (block numbers or absolute positions as "@pos");
    `items` maps (channel, block) to a replacement item count."""
    successors = successors or {}
    items = items or {}
    n = len(channels)
    start = 512 + 140 * n
    # Chain blocks per channel, then lay them out in the chosen order.
    blocks = []  # (channel index, block index, samples)
    for c, ch in enumerate(channels):
        data = ch.samples
        chunks = [data[k:k + ch.max_items] for k in range(0, len(data), ch.max_items)]
        order = ch.order or list(range(len(chunks)))
        for b in order:
            blocks.append((c, b, chunks[b]))
    pos = {}
    p = start
    for c, b, chunk in blocks:
        pos[(c, b)] = p
        p += 20 + 2 * len(chunk)
    body = bytearray()
    for c, b, chunk in blocks:
        ch = channels[c]
        nblocks = -(-len(ch.samples) // ch.max_items)
        pred = pos[(c, b - 1)] if b > 0 else -1
        succ = pos[(c, b + 1)] if b + 1 < nblocks else -1
        if (c, b) in successors:
            s = successors[(c, b)]
            succ = int(s[1:]) if isinstance(s, str) else pos[(c, s)]
        step = ch.divide * time_per_adc if ch.divide else 1
        t0 = b * ch.max_items * step
        t1 = t0 + (len(chunk) - 1) * step
        count_items = items.get((c, b), len(chunk))
        body += struct.pack("<iiiihh", pred, succ, t0, t1, c, count_items)
        body += chunk.astype("<i2").tobytes()

    head = bytearray(512)
    struct.pack_into("<h", head, 0, 5)
    head[2:12] = ident
    head[12:20] = b"gen son "
    struct.pack_into("<HHh", head, 20, time_units, time_per_adc, 0)
    struct.pack_into("<i", head, 26, start)
    struct.pack_into("<hhhhh", head, 30, n if count is None else count, 140, 0, 2 * 1000 + 20, 0)
    struct.pack_into("<i", head, 40, 0)
    struct.pack_into("<d", head, 44, 1e-6)
    head[52:58] = bytes(stamp)
    struct.pack_into("<H", head, 58, year)
    head[112:192] = text(comment, 79)

    table = bytearray()
    for c, ch in enumerate(channels):
        h = bytearray(140)
        nblocks = -(-len(ch.samples) // ch.max_items)
        first = pos.get((c, 0), -1)
        last = pos.get((c, nblocks - 1), -1)
        struct.pack_into("<hiiih", h, 0, 0, -1, first, last, nblocks)
        struct.pack_into("<hhhhh", h, 16, 0, 0, 0, 2, ch.max_items)
        h[26:98] = text(ch.comment, 71)
        struct.pack_into("<iih", h, 98, 0, ch.divide, c)
        h[108:118] = text(ch.title, 9)
        struct.pack_into("<fBb", h, 118, ch.ideal, ch.kind, 0)
        struct.pack_into("<ff", h, 124, ch.scale, ch.offset)
        h[132:138] = text(ch.units, 5)
        struct.pack_into("<h", h, 138, ch.divide)
        table += h
    return bytes(head + table + body)


def standard(**kw):
    """Channel 1: ECG waveform, 5000 samples, 10 kHz, blocks stored out of
    order; 2: an event channel; 3: a marker channel; 4: a second waveform at
    5 kHz (divide 20) with 2500 samples and scale 2.5, offset 0.5."""
    return [
        Channel(1, "ECG", "lead II", "mV", 1.0, 0.0, 10, 10000.0, wave_samples(5000, 1),
                1000, [2, 0, 4, 1, 3]),
        Channel(3, "Trigger", "events", "", 0, 0, 0, 0.0),
        Channel(5, "Keys", "markers", "", 0, 0, 0, 0.0),
        Channel(1, "Resp", "belt", "V", 2.5, 0.5, 20, 5000.0, wave_samples(2500, 4), 500),
    ]


def fixtures():
    files = {}
    files["standard.smr"] = build(standard())
    files["ced86.smr"] = build(standard(), ident=b"(C) CED 86")
    # Divide 0: the ideal rate (360 Hz) is the rate.
    files["ideal_rate.smr"] = build(
        [Channel(1, "ECG", "", "mV", 1.0, 0.0, 0, 360.0, wave_samples(4500, 1), 1000)])
    # Chain order: block 3's successor returns to block 1 (a cycle).
    files["cyclic.smr"] = build(standard(), successors={(0, 3): 1})
    # Block 2 leads outside the file; block 1 leads into the headers.
    files["leads_out.smr"] = build(standard(), successors={(0, 2): "@99999999"})
    files["into_headers.smr"] = build(standard(), successors={(0, 1): "@100"})
    # Block 2 claims more samples than the channel allows in a block.
    files["huge_items.smr"] = build(standard(), items={(0, 2): 30000})
    # The first block claims too many: nothing to convert.
    files["huge_first.smr"] = build(standard(), items={(0, 0): 30000})
    files["zero_channels.smr"] = build(standard(), count=0)
    files["huge_channels.smr"] = build(standard(), count=1000)
    whole = build(standard())
    files["cut_file_header.smr"] = whole[:300]
    files["cut_channel_header.smr"] = whole[:512 + 140 * 3]
    # Cut inside the data: the layout puts chain block 3 last but one and
    # block 4 (index 2 of the order) first, so cut inside the last stored
    # block (chain block 3), 123 samples into it.
    layout_end = len(whole)
    last_block = 20 + 2 * 1000
    resp = 5 * (20 + 2 * 500)
    files["cut_data.smr"] = whole[:layout_end - resp - last_block + 20 + 2 * 123 + 1]
    files["no_waveform.smr"] = build(
        [Channel(3, "Trigger", "", "", 0, 0, 0, 0.0), Channel(5, "Keys", "", "", 0, 0, 0, 0.0)])
    files["scale0.smr"] = build(
        [Channel(1, "Flat", "", "mV", 0.0, 0.0, 10, 0.0, wave_samples(4000, 1), 1000)])
    return files


def check_with_neo():
    from neo.rawio import Spike2RawIO
    for name, expect in [("standard.smr", {"0": (wave_samples(5000, 1), 10000.0),
                                           "3": (wave_samples(2500, 4), 5000.0)})]:
        io = Spike2RawIO(os.path.join(OUT, name))
        io.parse_header()
        sig = io.header["signal_channels"]
        for stream_index, stream in enumerate(io.header["signal_streams"]):
            chans = sig[sig["stream_id"] == stream["id"]]
            for k, ch in enumerate(chans):
                raw = io.get_analogsignal_chunk(0, 0, stream_index=stream_index,
                                                channel_indexes=[k])[:, 0]
                samples, rate = expect[ch["id"]]
                same = len(raw) == len(samples) and np.array_equal(raw, samples)
                print(f"{name} channel {int(ch['id']) + 1} ({ch['name']}): neo reads "
                      f"{len(raw)} samples at {ch['sampling_rate']:.4f} Hz, gain "
                      f"{ch['gain']:.9g}, offset {ch['offset']:g}; generator {len(samples)} at "
                      f"{rate:.4f} Hz; samples equal in order: {same}; first {raw[:3].tolist()}")
                assert same and abs(ch["sampling_rate"] - rate) < 1e-6


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in fixtures().items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    if "--neo" in sys.argv:
        check_with_neo()


if __name__ == "__main__":
    main()
