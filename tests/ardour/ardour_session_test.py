#!/usr/bin/env python3
"""Ardour from Debian, headless, as the host under test: loads the built plug-in into a new
session through session.lua, chooses every program, exports with a rising lane, saves, reopens,
and checks what Ardour read, what it exported and what it saved.

Exit status: 0 passed, 1 failed, 77 skipped (Ardour missing outside CI; under CI that fails)."""

import argparse
import base64
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import time

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LUA = "ardour7-lua"
VST3_SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def run(command, environment, timeout, what):
    started = time.monotonic()
    try:
        result = subprocess.run(command, env=environment, timeout=timeout, capture_output=True, text=True)
    except subprocess.TimeoutExpired:
        fail(f"{what} did not end within {timeout} s")
    output = result.stdout + result.stderr
    print(f"--- {what} ({time.monotonic() - started:.1f} s, exit {result.returncode})")
    print("\n".join(line for line in output.splitlines() if line.startswith("TAVRIN")))
    return result.returncode, output


def install_bundle(bundle, home, fmt):
    folder = os.path.join(home, ".vst3" if fmt == "VST3" else ".lv2")
    os.makedirs(folder)
    target = os.path.join(folder, os.path.basename(bundle.rstrip("/")))
    shutil.copytree(bundle, target)
    # Ardour trusts its scan cache only when the cache is newer than the module, to the second.
    past = time.time() - 60
    for root, _, files in os.walk(target):
        for name in files:
            os.utime(os.path.join(root, name), (past, past))
    return target


def prepare(args):
    if shutil.which(ARDOUR_LUA) is None:
        print(f"{ARDOUR_LUA} is not installed (Debian's ardour package)")
        sys.exit(1 if os.environ.get("CI") else 77)

    if not os.path.isdir(args.bundle):
        fail(f"no plug-in bundle at {args.bundle}")
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    scripts = os.path.join(home, ".config", "ardour7", "scripts")
    os.makedirs(scripts)
    shutil.copy(os.path.join(HERE, "tavrin-note-source.lua"), scripts)
    exports = os.path.join(home, ".config", "ardour7", "export")
    os.makedirs(exports)
    for name in ("tavrin-test.format", "tavrin-test.preset"):
        shutil.copy(os.path.join(HERE, name), exports)
    bundle = install_bundle(args.bundle, home, args.format)

    environment = dict(os.environ, HOME=home, LV2_PATH=os.path.join(home, ".lv2"))
    if args.format == "VST3":
        scanner_env = dict(environment, LD_LIBRARY_PATH="/usr/lib/ardour7")
        code, output = run([VST3_SCANNER, "-q", "-f", bundle], scanner_env, args.timeout, "Ardour's VST3 scanner")
        if code != 0:
            fail("Ardour's VST3 scanner rejected the bundle:\n" + output)

    programs = ""
    if args.program_table:
        programs = os.path.join(work, "programs.tsv")
        with open(programs, "w") as out:
            subprocess.run([args.program_table], stdout=out, check=True, timeout=args.timeout)

    environment.update(TAVRIN_ARDOUR_SESSION=os.path.join(work, "session"),
                       TAVRIN_ARDOUR_FORMAT=args.format,
                       TAVRIN_ARDOUR_PLUGIN=args.plugin,
                       TAVRIN_ARDOUR_PROGRAMS=programs,
                       TAVRIN_ARDOUR_VALUE="normalised" if args.format == "VST3" else "plain",
                       TAVRIN_ARDOUR_LANE=args.lane,
                       TAVRIN_ARDOUR_KEEP=str(args.keep),
                       TAVRIN_ARDOUR_EXPORT=os.path.join(work, "export"))
    return work, environment


def run_phase(phase, environment, timeout, attempts=3):
    command = [ARDOUR_LUA, os.path.join(HERE, "session.lua")]
    phase_environment = dict(environment, TAVRIN_ARDOUR_PHASE=phase)
    for attempt in range(1, attempts + 1):
        code, output = run(command, phase_environment, timeout, f"Ardour, {phase}, attempt {attempt}")
        if code >= 0:
            break
        # Ardour 7.3's headless export corrupts its heap now and then and dies of it later,
        # with its own instrument as with ours (a third of the runs with two exports in one,
        # fewer with one): the phase runs again from scratch. Dying every time fails.
        print(f"Ardour died of signal {-code}")
        if phase == "create":
            shutil.rmtree(environment["TAVRIN_ARDOUR_EXPORT"], ignore_errors=True)
            shutil.rmtree(environment["TAVRIN_ARDOUR_SESSION"], ignore_errors=True)
        else:
            for name in glob.glob(os.path.join(environment["TAVRIN_ARDOUR_EXPORT"], "without-lane*")):
                os.remove(name)
    failures = [line for line in output.splitlines() if line.startswith("TAVRIN FAIL")]
    if failures or "TAVRIN DONE 0 failures" not in output:
        fail(f"Ardour, {phase}: " + ("\n".join(failures) if failures else "the session script did not finish:\n" + output[-3000:]))
    if code != 0:
        fail(f"{ARDOUR_LUA} exited with {code}")


def wav_samples(path):
    """Mono samples of a PCM or float WAV (Python's wave module reads no float)."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(f"{path} is no WAV file")
    chunks, at = {}, 12
    while at + 8 <= len(data):
        size = struct.unpack_from("<I", data, at + 4)[0]
        chunks[data[at:at + 4]] = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    tag, channels, rate = struct.unpack_from("<HHI", chunks[b"fmt "])
    bits = struct.unpack_from("<H", chunks[b"fmt "], 14)[0]
    if tag == 0xFFFE:
        tag = struct.unpack_from("<H", chunks[b"fmt "], 24)[0]
    raw = chunks[b"data"]
    if tag == 3 and bits == 32:
        samples = numpy.frombuffer(raw, numpy.float32).astype(numpy.float64)
    elif tag == 1 and bits in (16, 32):
        samples = numpy.frombuffer(raw, {16: numpy.int16, 32: numpy.int32}[bits]) / float(1 << (bits - 1))
    else:
        fail(f"{path}: WAV format {tag} with {bits} bits is not read here")
    return rate, samples.reshape(-1, channels).mean(axis=1)


def read_export(folder, name):
    files = [os.path.join(folder, f) for f in os.listdir(folder) if f.startswith(name) and f.endswith(".wav")] if os.path.isdir(folder) else []
    if len(files) != 1:
        fail(f"the export left {len(files)} WAV files named {name} in {folder}")
    rate, mono = wav_samples(files[0])
    peak = float(numpy.abs(mono).max())
    print(f"export {name}: {len(mono) / rate:.2f} s at {rate} Hz, peak {peak:.4f}")
    if not peak > 1e-3:
        fail(f"the export {name} is silent")
    return rate, mono


def centroids(rate, mono, seconds=1.0):
    size = int(rate * seconds)
    freqs = numpy.fft.rfftfreq(size, 1.0 / rate)
    result = []
    for start in range(0, len(mono) - size + 1, size):
        power = numpy.abs(numpy.fft.rfft(mono[start:start + size] * numpy.hanning(size))) ** 2
        result.append(float((freqs * power).sum() / max(power.sum(), 1e-20)))
    return numpy.array(result)


def check_export(work, lane):
    """With the lane, the spectral centroid relative to the same notes without it starts low
    and rises over the export: the sound follows the lane. (Each note starts at a random point
    of its layers, so single seconds vary; quarters hardly do.)"""
    folder = os.path.join(work, "export")
    rate, without = read_export(folder, "without-lane")
    if not lane:
        return
    _, with_lane = read_export(folder, "with-lane")
    ratio = centroids(rate, with_lane) / centroids(rate, without)
    quarters = [float(q.mean()) for q in numpy.array_split(ratio, 4)]
    print("centroid with the lane / without, per second: " + " ".join(f"{x:.2f}" for x in ratio))
    print("per quarter: " + " ".join(f"{x:.2f}" for x in quarters))
    first, second = (quarters[0] + quarters[1]) / 2, (quarters[2] + quarters[3]) / 2
    if not (first < 0.5 and second > 2.0 * first):
        fail(f"the sound does not follow the {lane} lane from dark to open")
    # Each quarter stands above the one half an export before it; neighbours may level off,
    # where the cutoff is below or above what the notes hold.
    if not (quarters[2] > quarters[0] and quarters[3] > quarters[1]):
        fail(f"the spectral centroid does not rise with the {lane} lane")


def check_saved_state(work, fmt, table, keep):
    """The plug-in's own state inside the saved session names the program kept before saving."""
    session = os.path.join(work, "session", "session.ardour")
    text = open(session).read()
    if fmt != "VST3":
        return
    chunk = re.search(r"<chunk>(.*?)</chunk>", text, re.S)
    if chunk is None:
        fail("the saved session holds no VST3 state")
    data = base64.b64decode(chunk.group(1).strip())
    xml = data[data.find(b"<?xml"):].split(b"\0")[0].decode()
    name = re.search(r'presetName="([^"]*)"', xml)
    print(f"saved state: presetName {name.group(1) if name else None}")
    if table and (name is None or name.group(1) != table[keep]):
        fail(f"the saved state names {name.group(1) if name else 'no preset'}, not {table[keep]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--format", choices=["VST3", "LV2"], required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--plugin", required=True, help="the VST3 plug-in's name or the LV2 URI")
    parser.add_argument("--program-table", default="", help="the tool printing the expected program values")
    parser.add_argument("--lane", default="", help="the parameter to automate for the export")
    parser.add_argument("--keep", type=int, default=4, help="the program left chosen when saving")
    parser.add_argument("--work", required=True)
    parser.add_argument("--timeout", type=int, default=180)
    args = parser.parse_args()

    started = time.monotonic()
    work, environment = prepare(args)
    table = {}
    if environment["TAVRIN_ARDOUR_PROGRAMS"]:
        for line in open(environment["TAVRIN_ARDOUR_PROGRAMS"]):
            index, name = line.split("\t")[:2]
            table[int(index)] = name
    run_phase("create", environment, args.timeout)
    check_saved_state(work, args.format, table, args.keep)
    run_phase("reopen", environment, args.timeout)
    check_export(work, args.lane)
    print(f"passed in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
