#!/usr/bin/python3
"""Loudness and true peak of every factory program on the demo DI.

Renders the demo DI (tools/selvarine-demo-di) through each factory program
with selvarine-render, twice: as it is (peak -6 dBFS) for the loudness, and
normalised to a -1 dBFS peak for the peak a hot pickup reaches. Prints one
row per program: integrated loudness (ITU-R BS.1770-4: K-weighting designed
for the file's rate, 400 ms blocks with 75 % overlap, the -70 LUFS absolute
and -10 LU relative gates), its distance from the median, true peak on the
normalised DI (4x oversampled), the channel (clean or lead) and "Output".

    tools/program_loudness.py BUILD_DIR [--plugin PLUGIN.so] [--markdown]
                              [--check] [--suggest]

--markdown  prints the table as Markdown (for docs/).
--check     ends with status 1 unless every program lies within
            +-kWindow LU of the median (clean programs may sit up to
            kCleanAllowance LU below the lead programs' window) and no
            program's true peak on the normalised DI exceeds kPeakCeiling.
--suggest   prints "Output" values that meet the rule from this run's
            measurements (the factory programs are changed by hand from them).

Uses Debian's Python 3 with NumPy (python3-numpy).
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

WINDOW_LU = 3.0          # every program within this many LU of the median
CLEAN_ALLOWANCE_LU = 2.0  # clean programs may sit this much lower still
PEAK_CEILING_DB = -1.0    # true peak on the DI normalised to -1 dBFS
OUTPUT_INDEX = 42         # "Output": a linear gain
CHANNEL_INDEX = 10        # "Amp Channel": <= 0.5 clean, else lead


def read_wav(path):
    """Samples (frames x channels, float64) and rate of a PCM or float WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    code, channels, rate, _, _, bits = fmt
    if code == 3 and bits == 32:
        x = np.frombuffer(samples, dtype="<f4").astype(np.float64)
    elif code == 3 and bits == 64:
        x = np.frombuffer(samples, dtype="<f8")
    elif code == 1 and bits == 16:
        x = np.frombuffer(samples, dtype="<i2") / 32768.0
    elif code == 1 and bits == 24:
        b = np.frombuffer(samples, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        x = ((b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)) << 8 >> 8) / 8388608.0
    elif code == 1 and bits == 32:
        x = np.frombuffer(samples, dtype="<i4") / 2147483648.0
    else:
        sys.exit(f"{path}: unsupported format {code}/{bits}")
    return x.reshape(-1, channels), rate


def write_float_wav(path, x, rate):
    """A 32-bit float WAV file of frames x channels."""
    frames, channels = x.shape
    body = x.astype("<f4").tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3, channels, rate,
                         rate * channels * 4, channels * 4, 32, b"data", len(body))
    with open(path, "wb") as f:
        f.write(header + body)


def run_biquad(b, a, x):
    """A biquad (a[0] == 1) over a short one-dimensional signal."""
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    for n, x0 in enumerate(x):
        y0 = b[0] * x0 + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        y[n] = y0
        x2, x1, y2, y1 = x1, x0, y1, y0
    return y


def fft_filter(h, x):
    """x (frames x channels) convolved with h, cut to the length of x."""
    size = 1 << int(np.ceil(np.log2(x.shape[0] + h.size - 1)))
    spectrum = np.fft.rfft(h, size)
    return np.stack([np.fft.irfft(np.fft.rfft(x[:, c], size) * spectrum, size)[:x.shape[0]]
                     for c in range(x.shape[1])], axis=1)


def k_weighting(rate):
    """The two biquads of BS.1770's K-weighting, designed for `rate`."""
    # Stage 1: high shelf (+4 dB above about 1.7 kHz), from its analogue prototype.
    gain_db, q, fc = 3.999843853973347, 0.7071752369554196, 1681.974450955533
    k = np.tan(np.pi * fc / rate)
    vh = 10.0 ** (gain_db / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / q + k * k
    shelf_b = np.array([(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0])
    shelf_a = np.array([1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0])
    # Stage 2: the RLB high-pass at about 38 Hz.
    q, fc = 0.5003270373238773, 38.13547087602444
    k = np.tan(np.pi * fc / rate)
    a0 = 1.0 + k / q + k * k
    high_b = np.array([1.0, -2.0, 1.0])
    high_a = np.array([1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0])
    return (shelf_b, shelf_a), (high_b, high_a)


def integrated_loudness(x, rate):
    """BS.1770-4 integrated loudness of frames x channels (L, R weighted 1), LUFS."""
    # Both stages decay far below the measurement's precision within a
    # second (the high-pass's slowest pole is a few milliseconds), so their
    # responses are applied as FIR filters of one second.
    (b1, a1), (b2, a2) = k_weighting(rate)
    impulse = np.zeros(rate)
    impulse[0] = 1.0
    h = run_biquad(b2, a2, run_biquad(b1, a1, impulse))
    y = fft_filter(h, x)
    block, step = int(round(0.4 * rate)), int(round(0.1 * rate))
    energy = np.cumsum(np.concatenate([np.zeros((1, y.shape[1])), y * y]), axis=0)
    starts = np.arange(0, y.shape[0] - block + 1, step)
    if starts.size == 0:
        return float("-inf")
    z = (energy[starts + block] - energy[starts]) / block  # mean square per block and channel
    power = z.sum(axis=1)
    loudness = -0.691 + 10.0 * np.log10(np.maximum(power, 1e-30))
    gated = power[loudness > -70.0]
    if gated.size == 0:
        return float("-inf")
    relative = -0.691 + 10.0 * np.log10(gated.mean()) - 10.0
    gated = power[(loudness > -70.0) & (loudness > relative)]
    return float(-0.691 + 10.0 * np.log10(gated.mean()))


def true_peak_db(x):
    """Peak of the signal oversampled four times (windowed-sinc interpolation), dBFS."""
    factor, half = 4, 48  # taps per side at the input rate
    n = np.arange(-half * factor, half * factor + 1)
    h = np.sinc(n / factor) * np.kaiser(n.size, 8.0)
    peak = np.max(np.abs(x))
    length = x.shape[0] * factor + h.size - 1
    size = 1 << int(np.ceil(np.log2(length)))
    spectrum_h = np.fft.rfft(h, size)
    for c in range(x.shape[1]):
        up = np.zeros(x.shape[0] * factor)
        up[::factor] = x[:, c]
        y = np.fft.irfft(np.fft.rfft(up, size) * spectrum_h, size)[:length]
        peak = max(peak, np.max(np.abs(y)))
    return float(20.0 * np.log10(max(peak, 1e-30)))


def program_values(render, plugin, number):
    """The program's 44 values as the renderer lists them (index: value)."""
    text = subprocess.run([render, "--plugin", plugin, "--program", str(number), "--list-params"], check=True,
                          capture_output=True, text=True).stdout
    values = {}
    for line in text.splitlines():
        fields = line.split()  # index, name (may hold spaces), value, display
        if len(fields) >= 4 and fields[0].isdigit():
            values[int(fields[0])] = float(fields[-2])
    return values


def measure(build, plugin):
    render = os.path.join(build, "tools", "selvarine-render")
    demo = os.path.join(build, "tools", "selvarine-demo-di")
    listing = subprocess.run([render, "--plugin", plugin, "--list-programs"], check=True, capture_output=True,
                             text=True).stdout
    names = []
    for line in listing.splitlines():
        fields = line.lstrip(" *").split(None, 1)  # "*" marks the current program
        if len(fields) == 2 and fields[0].isdigit():
            names.append(fields[1].strip())
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        di = os.path.join(scratch, "di.wav")
        subprocess.run([demo, di], check=True, capture_output=True)
        x, rate = read_wav(di)
        hot = os.path.join(scratch, "hot.wav")
        write_float_wav(hot, x * (10.0 ** (-1.0 / 20.0) / np.max(np.abs(x))), rate)
        out = os.path.join(scratch, "out.wav")
        for number, name in enumerate(names, start=1):
            values = program_values(render, plugin, number)
            subprocess.run([render, "--plugin", plugin, "--quiet", "--program", str(number), "--tail", "2", di, out],
                           check=True)
            y, out_rate = read_wav(out)
            loudness = integrated_loudness(y, out_rate)
            subprocess.run([render, "--plugin", plugin, "--quiet", "--program", str(number), "--tail", "2", hot,
                            out], check=True)
            y, _ = read_wav(out)
            rows.append({"number": number, "name": name, "loudness": loudness, "peak": true_peak_db(y),
                         "sample_peak": float(20.0 * np.log10(max(np.max(np.abs(y)), 1e-30))),
                         "clean": values[CHANNEL_INDEX] <= 0.5, "output": values[OUTPUT_INDEX]})
    return rows


def judge(rows):
    """Fills each row's distance from the median and whether it keeps the rule; answers the median."""
    median = float(np.median([r["loudness"] for r in rows]))
    for r in rows:
        r["offset"] = r["loudness"] - median
        low = -WINDOW_LU - (CLEAN_ALLOWANCE_LU if r["clean"] else 0.0)
        r["ok"] = low <= r["offset"] <= WINDOW_LU and r["peak"] <= PEAK_CEILING_DB
    return median


def suggest(rows):
    """Output values that bring the programs to one loudness, the clean ones
    1 LU below the lead ones: a program whose true peak on the hot DI would
    pass the ceiling at that loudness sits as much lower as it must. The
    target is the loudest at which every program, clean ones included, stays
    within the window around the new median (the clean allowance is kept in
    reserve). Answers the lead target and (row, value) pairs."""
    margin = 0.3  # dB under the ceiling, for the values' rounding and the renderer's float output
    clean_offset = 1.0

    def levels(target):
        result = []
        for r in rows:
            wanted = target - (clean_offset if r["clean"] else 0.0)
            # The loudest this program may be with its peak under the ceiling.
            highest = r["loudness"] + (PEAK_CEILING_DB - margin - r["peak"])
            result.append(min(wanted, highest))
        return result

    def fits(target):
        new = levels(target)
        median = float(np.median(new))
        return all(-WINDOW_LU + 0.2 <= level - median <= WINDOW_LU - 0.2 for level in new)

    target = max(r["loudness"] for r in rows)
    while not fits(target):
        target -= 0.1
        if target < -70.0:
            sys.exit("no common loudness meets the rule: the programs' crest factors differ too much")
    suggestions = []
    for r, level in zip(rows, levels(target)):
        gain = 10.0 ** ((level - r["loudness"]) / 20.0)
        suggestions.append((r, min(1.0, round(r["output"] * gain, 3))))
    return target, suggestions


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", help="build folder with tools/selvarine-render and tools/selvarine-demo-di")
    parser.add_argument("--plugin", help="plug-in to measure (default: the build's)")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--suggest", action="store_true")
    args = parser.parse_args()
    plugin = args.plugin or os.path.join(args.build, "vst", "OrvandelSelvarine.so")

    rows = measure(args.build, plugin)
    median = judge(rows)
    if args.markdown:
        print("| # | Program | Channel | \"Output\" | Loudness (LUFS) | From median (LU) | True peak, hot DI (dBTP) |")
        print("|---|---|---|---|---|---|---|")
        for r in rows:
            print(f"| {r['number']} | {r['name']} | {'clean' if r['clean'] else 'lead'} | {r['output']:.3f} | "
                  f"{r['loudness']:.1f} | {r['offset']:+.1f} | {r['peak']:.1f} |")
    else:
        print(f"{'#':>2}  {'program':<26}{'chan':<6}{'Output':>7}{'LUFS':>8}{'dLU':>7}{'dBTP':>7}")
        for r in rows:
            print(f"{r['number']:>2}  {r['name']:<26}{'clean' if r['clean'] else 'lead':<6}{r['output']:>7.3f}"
                  f"{r['loudness']:>8.1f}{r['offset']:>+7.1f}{r['peak']:>7.1f}{'' if r['ok'] else '  OUT'}")
    spread = max(r["loudness"] for r in rows) - min(r["loudness"] for r in rows)
    print(f"median {median:.1f} LUFS, spread {spread:.1f} LU, highest true peak "
          f"{max(r['peak'] for r in rows):.1f} dBTP")
    if args.suggest:
        target, suggestions = suggest(rows)
        print(f"suggested \"Output\" values (lead programs at {target:.1f} LUFS, clean ones 1 LU below):")
        for r, value in suggestions:
            print(f"{r['number']:>2}  {r['name']:<26}{r['output']:.3f} -> {value:.3f}")
    if args.check:
        failing = [r for r in rows if not r["ok"]]
        for r in failing:
            print(f"FAIL {r['number']} {r['name']}: {r['offset']:+.1f} LU from the median, "
                  f"{r['peak']:.1f} dBTP on the hot DI", file=sys.stderr)
        return 1 if failing else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
