#!/usr/bin/env python3
"""Where the numbers of vectors_test.cpp come from.

A slow, plain model of the YM3812 written from the chip's published facts (the log-sine and
exponent ROMs, the phase, envelope, LFO, feedback, connection, rhythm and noise rules, summed
up in docs/opl2.md), apart from the project's C++ so that the C++ can be checked against it.
Nobody runs it at build time; run it by hand:

    python3 tests/opl2/vectors.py          # checks the worked vectors, prints the rhythm one

It first renders the two worked vectors of vectors_test.cpp, with and without the OPL2's
one-sample modulator delay, and stops unless every listed sample matches; then it renders the
rhythm register set of the test and prints its sample runs.
"""

import math
import sys

RATE_STATES = ("attack", "decay", "sustain", "release")
MULT2 = (1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30)
KSL_BASE = (0, 24, 32, 37, 40, 43, 45, 47, 48, 50, 51, 52, 53, 54, 55, 56)
# Register offset of each slot's operator registers; slot -> channel; modulator or carrier.
OFFSETS = (0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
           0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15)
CHANNEL_OF_SLOT = (0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8)
MODULATOR_OF_CHANNEL = (0, 1, 2, 6, 7, 8, 12, 13, 14)

LOGSIN = [round(-math.log2(math.sin((i + 0.5) * math.pi / 512)) * 256) for i in range(256)]
EXPROM = [round((2 ** (i / 256) - 1) * 1024) for i in range(256)]
assert LOGSIN[0] == 2137 and LOGSIN[1] == 1731 and LOGSIN[255] == 0
assert EXPROM[0] == 0 and EXPROM[255] == 1018


def magnitude(level):
    level = min(level, 8191)
    return ((1024 + EXPROM[255 - (level & 255)]) * 2) >> (level >> 8)


def wave_output(ws, p, att):
    """Output of waveform ws at 10-bit phase p with total attenuation att (units)."""
    p &= 1023
    quarter = p >> 8
    i = p & 255
    mirror = 255 - i
    if ws == 0:
        index, negative = (i if quarter in (0, 2) else mirror), quarter >= 2
    elif ws == 1:
        if quarter >= 2:
            return 0
        index, negative = (i if quarter == 0 else mirror), False
    elif ws == 2:
        index, negative = (i if quarter in (0, 2) else mirror), False
    else:
        if quarter in (1, 3):
            return 0
        index, negative = i, False
    m = magnitude(LOGSIN[index] + 8 * att)
    return -m - 1 if negative else m  # one's complement for the negative half


def step_size(rate, a, lo, odd):
    """Envelope step s (0 = none) of an effective rate for the clock's A, Lo and parity."""
    hi, rlo = rate >> 2, rate & 3
    if rate == 0:
        return 0
    if hi <= 11:
        if not odd:
            return 0
        total = hi + a
        if total == 12:
            return 1
        if total == 13 and rlo >= 2:
            return 1
        if total == 14 and rlo % 2 == 1:
            return 1
        return 0
    x = ((0, 0, 0, 0), (1, 0, 0, 0), (1, 0, 1, 0), (1, 1, 1, 0))[rlo][lo]
    s = min(3, (hi - 12) + x)
    if s == 0:
        s = 1 if odd else 0
    return s


class Operator:
    def __init__(self):
        self.acc = 0  # 19-bit phase accumulator
        self.env = 511
        self.state = "release"


class Model:
    def __init__(self, modulator_delay=True):
        self.delay = modulator_delay
        self.regs = [0] * 256
        self.ops = [Operator() for _ in range(18)]
        self.out_history = [[0, 0] for _ in range(9)]  # modulator m[n-1], m[n-2] per channel
        self.n = 0
        self.clock_c = 0
        self.clock_a = 0
        self.clock_lo = 0
        self.tremolo_pos = 0
        self.tremolo = 0
        self.vibrato_pos = 0
        self.noise = 1

    def write(self, reg, value):
        self.regs[reg] = value

    # Register fields.
    def op_reg(self, base, slot):
        return self.regs[base + OFFSETS[slot]]

    def fnum(self, ch):
        return self.regs[0xA0 + ch] | ((self.regs[0xB0 + ch] & 3) << 8)

    def block(self, ch):
        return (self.regs[0xB0 + ch] >> 2) & 7

    def rhythm(self):
        return (self.regs[0xBD] & 0x20) != 0

    def key(self, slot):
        ch = CHANNEL_OF_SLOT[slot]
        on = (self.regs[0xB0 + ch] & 0x20) != 0
        if self.rhythm() and slot >= 12:
            bit = {12: 4, 15: 4, 13: 0, 16: 3, 14: 2, 17: 1}[slot]
            on = on or (self.regs[0xBD] >> bit) & 1 == 1
        return on

    def waveform(self, slot):
        return self.op_reg(0xE0, slot) & 3 if self.regs[0x01] & 0x20 else 0

    def increment(self, slot):
        ch = CHANNEL_OF_SLOT[slot]
        f, b = self.fnum(ch), self.block(ch)
        if self.op_reg(0x20, slot) & 0x40:  # vibrato
            r = f >> 7
            deep = (self.regs[0xBD] & 0x40) != 0
            v = self.vibrato_pos
            amount = {0: 0, 1: r >> 1, 2: r, 3: r >> 1, 4: 0, 5: r >> 1, 6: r, 7: r >> 1}[v]
            if not deep:
                amount >>= 1
            f += -amount if v >= 5 else amount
        return (((f << b) >> 1) * MULT2[self.op_reg(0x20, slot) & 15]) >> 1

    def ksl_attenuation(self, slot):
        ch = CHANNEL_OF_SLOT[slot]
        k = KSL_BASE[self.fnum(ch) >> 6] - 8 * (7 - self.block(ch))
        k9 = 4 * max(0, k)
        field = self.op_reg(0x40, slot) >> 6
        return (0, k9 >> 1, k9 >> 2, k9)[field]

    def rate(self, slot, r):
        if r == 0:
            return 0
        ch = CHANNEL_OF_SLOT[slot]
        nts = (self.regs[0x08] & 0x40) != 0
        f = self.fnum(ch)
        kc = 2 * self.block(ch) + ((f >> 8) & 1 if nts else (f >> 9) & 1)
        k = kc if self.op_reg(0x20, slot) & 0x10 else kc >> 2
        return min(63, 4 * r + k)

    # One operator for one sample: (phase for this sample's output, total attenuation).
    def operator(self, slot):
        op = self.ops[slot]
        r20, r60, r80 = self.op_reg(0x20, slot), self.op_reg(0x60, slot), self.op_reg(0x80, slot)
        tl = self.op_reg(0x40, slot) & 63
        att = op.env + 4 * tl + self.ksl_attenuation(slot) + (self.tremolo if r20 & 0x80 else 0)
        att = min(att, 511)

        key = self.key(slot)
        edge = key and op.state == "release"
        ar, dr, sl, rr = r60 >> 4, r60 & 15, r80 >> 4, r80 & 15
        if edge or op.state == "attack":
            r = ar
        elif op.state == "decay":
            r = dr
        elif op.state == "sustain":
            r = 0 if r20 & 0x20 else rr
        else:
            r = rr
        rate = self.rate(slot, r)
        s = step_size(rate, self.clock_a, self.clock_lo, self.n % 2 == 1)
        start = op.env
        if edge and (rate >> 2) == 15:
            op.env = 0
        off = start >= 504 and op.state != "attack" and not edge
        if off:
            op.env = 511
        if op.state == "attack":
            if start == 0:
                op.state = "decay"
            elif key and s > 0 and (rate >> 2) != 15:
                op.env += (-start - 1) >> (4 - s)
        elif op.state == "decay":
            target = 31 if sl == 15 else sl
            if (start >> 4) == target:
                op.state = "sustain"
            elif not off and not edge and s > 0:
                op.env += 1 << (s - 1)
        else:
            if not off and not edge and s > 0:
                op.env += 1 << (s - 1)
        if edge:
            op.state = "attack"
        if not key:
            op.state = "release"

        phase = op.acc >> 9
        if edge:
            op.acc = 0
        op.acc = (op.acc + self.increment(slot)) & ((1 << 19) - 1)
        return phase, att

    def two_operator(self, ch, outputs):
        """A channel's modulator and carrier, in slot order; returns the channel's output."""
        mod, car = MODULATOR_OF_CHANNEL[ch], MODULATOR_OF_CHANNEL[ch] + 3
        hist = self.out_history[ch]
        fb = (self.regs[0xC0 + ch] >> 1) & 7
        fbin = 0 if fb == 0 else (hist[0] + hist[1]) >> (9 - fb)
        phase, att = outputs[mod]
        m = wave_output(self.waveform(mod), phase + fbin, att)
        heard_m = hist[0] if self.delay else m
        phase, att = outputs[car]
        if self.regs[0xC0 + ch] & 1:
            out = (heard_m if ch < 6 or not self.rhythm() else 0) + wave_output(self.waveform(car), phase, att)
        else:
            out = wave_output(self.waveform(car), phase + heard_m, att)
        hist[1], hist[0] = hist[0], m
        return out

    def sample(self):
        rhythm = self.rhythm()
        z = self.noise & 1
        h = self.ops[13].acc >> 9  # the phases this sample's output uses
        t = self.ops[17].acc >> 9
        outputs = [self.operator(slot) for slot in range(18)]
        total = 0
        for ch in range(6 if rhythm else 9):
            total += self.two_operator(ch, outputs)
        if rhythm:
            bit = lambda v, i: (v >> i) & 1
            x = (bit(h, 2) ^ bit(h, 7)) | (bit(h, 3) ^ bit(t, 5)) | (bit(t, 3) ^ bit(t, 5))
            h8 = bit(h, 8)
            bd = self.two_operator(6, outputs)
            hh = wave_output(self.waveform(13), x * 0x200 + (0xD0 if x ^ z else 0x34), outputs[13][1])
            sd = wave_output(self.waveform(16), h8 * 0x200 + (h8 ^ z) * 0x100, outputs[16][1])
            tom = wave_output(self.waveform(14), outputs[14][0], outputs[14][1])
            cy = wave_output(self.waveform(17), x * 0x200 + 0x80, outputs[17][1])
            total += 2 * (bd + hh + sd + tom + cy)
        self.end_of_sample()
        return max(-32768, min(32767, total))

    def end_of_sample(self):
        n = self.n
        if n % 2 == 1:
            c = self.clock_c
            if c % 8192 == 0:
                self.clock_a = 0
            else:
                self.clock_a = 1 + ((c & -c).bit_length() - 1)
            self.clock_lo = c % 4
            self.clock_c = c + 1
        if (n + 1) % 64 == 0:
            self.tremolo_pos = 0 if self.tremolo_pos == 209 else self.tremolo_pos + 1
        p = self.tremolo_pos
        tri = p if p < 105 else 210 - p
        self.tremolo = tri >> 2 if self.regs[0xBD] & 0x80 else tri >> 4
        if (n + 1) % 1024 == 0:
            self.vibrato_pos = (self.vibrato_pos + 1) % 8
        new = (self.noise ^ (self.noise >> 14)) & 1
        self.noise = (self.noise >> 1) | (new << 22)
        self.n += 1


def render(writes, samples, modulator_delay=True):
    model = Model(modulator_delay)
    for reg, value in writes:
        model.write(reg, value)
    return [model.sample() for _ in range(samples)]


VECTOR_A = [(0x01, 0x20), (0xC0, 0x01), (0x20, 0x01), (0x40, 0x3F), (0x60, 0x00), (0x80, 0x00),
            (0x23, 0x21), (0x43, 0x00), (0x63, 0xF0), (0x83, 0x00), (0xA0, 0x57), (0xB0, 0x31)]
VECTOR_A_RUNS = {0: [0, 137, 263, 413, 537, 662, 809, 931, 1052, 1198, 1317, 1436, 1575, 1690, 1828, 1935],
                 96: [-64, -190, -340, -465, -588, -738, -860, -1007],
                 1000: [4062, 4074, 4084, 4084, 4084, 4074, 4062, 4052]}
VECTOR_B = [(0x01, 0x20), (0xBD, 0xC0), (0x20, 0x21), (0x40, 0x50), (0x60, 0xE2), (0x80, 0x74),
            (0xE0, 0x00), (0x23, 0x61), (0x43, 0x00), (0x63, 0xD4), (0x83, 0x45), (0xE3, 0x00),
            (0xC0, 0x0A), (0xA0, 0x57), (0xB0, 0x31)]
VECTOR_B_RUNS_WITHOUT_DELAY = {
    0: [0, 0, 0, 0, 8, 22, 52, 189], 8: [462, 680, 899, 1353, 1746, 1863, 1914, 2070],
    1000: [-3229, -3255, -3263, -3281, -3299, -3299, -3299, -3299],
    5990: [-2397, -2353, -2333, -2309, -2265, -2229, -2211, -2145]}
VECTOR_B_RUNS_WITH_DELAY = {
    0: [0, 0, 0, 0, 5, 17, 41, 139], 8: [383, 615, 856, 1335, 1789, 1930, 2042, 2234],
    1000: [-3255, -3291, -3327, -3327, -3335, -3371, -3363, -3363],
    5990: [-2449, -2437, -2397, -2385, -2353, -2315, -2289, -2259]}

# Rhythm mode with all five drums keyed: channel 6 a bass drum (FM with feedback), channel 7
# hi-hat and snare, channel 8 tom-tom and cymbal; deep tremolo on the cymbal, vibrato on the
# tom, a half-sine snare and an absolute-sine hi-hat, sustained envelopes so that sound is
# still there thousands of samples in.
RHYTHM = [(0x01, 0x20),
          # bass drum: slots 12 (10h) and 15 (13h)
          (0x30, 0x00), (0x50, 0x0B), (0x70, 0xF8), (0x90, 0x47), (0xF0, 0x00),
          (0x33, 0x21), (0x53, 0x00), (0x73, 0xF6), (0x93, 0x46), (0xF3, 0x00), (0xC6, 0x08),
          (0xA6, 0x58), (0xB6, 0x09),
          # hi-hat: slot 13 (11h); snare: slot 16 (14h)
          (0x31, 0x21), (0x51, 0x02), (0x71, 0xF7), (0x91, 0x58), (0xF1, 0x02),
          (0x34, 0x21), (0x54, 0x04), (0x74, 0xF7), (0x94, 0x58), (0xF4, 0x01),
          (0xA7, 0x57), (0xB7, 0x0A),
          # tom-tom: slot 14 (12h); cymbal: slot 17 (15h)
          (0x32, 0x62), (0x52, 0x04), (0x72, 0xF6), (0x92, 0x48), (0xF2, 0x00),
          (0x35, 0xA1), (0x55, 0x03), (0x75, 0xE5), (0x95, 0x38), (0xF5, 0x00), (0xC8, 0x0E),
          (0xA8, 0xC0), (0xB8, 0x0D),
          (0xBD, 0xBF)]
RHYTHM_RUNS = (0, 300, 4000)
RHYTHM_RUN_LENGTH = 16


def check(name, out, runs):
    ok = True
    for first, expected in runs.items():
        got = out[first:first + len(expected)]
        if got != expected:
            print(f"{name}: samples {first}..: got {got}, expected {expected}")
            ok = False
    return ok


def main():
    ok = True
    a_plain = render(VECTOR_A, 1008, modulator_delay=False)
    ok &= check("vector A without the modulator delay", a_plain, VECTOR_A_RUNS)
    # With the delay the modulator's first negative zero (sample 96) reaches the sum one
    # sample later; every other listed sample is the same.
    a_delayed = render(VECTOR_A, 1008, modulator_delay=True)
    delayed_runs = dict(VECTOR_A_RUNS)
    delayed_runs[96] = [-63] + VECTOR_A_RUNS[96][1:]
    ok &= check("vector A with the modulator delay", a_delayed, delayed_runs)
    ok &= check("vector B without the modulator delay", render(VECTOR_B, 5998, False),
                VECTOR_B_RUNS_WITHOUT_DELAY)
    ok &= check("vector B with the modulator delay", render(VECTOR_B, 5998, True),
                VECTOR_B_RUNS_WITH_DELAY)
    if not ok:
        sys.exit("the model does not reproduce the worked vectors")
    print("vectors A and B reproduced")
    out = render(RHYTHM, max(RHYTHM_RUNS) + RHYTHM_RUN_LENGTH)
    for first in RHYTHM_RUNS:
        print(f"rhythm {first}: {out[first:first + RHYTHM_RUN_LENGTH]}")


if __name__ == "__main__":
    main()
