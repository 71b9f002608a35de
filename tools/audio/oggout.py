"""Writing sound to OGG Vorbis the same way every time: 16-bit WAV through oggenc with a fixed stream serial number
and no comments, so regenerating gives byte-identical files."""
import os
import subprocess
import tempfile
import wave

import numpy as np


def write_wav(path, samples, rate):
    """samples: float array in -1..1, shape (n,) for mono or (n, 2) for stereo."""
    a = np.asarray(samples, dtype=np.float64)
    channels = 1 if a.ndim == 1 else a.shape[1]
    pcm = np.clip(np.round(a * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def encode(wav_path, ogg_path, serial, quality=3, extra=()):
    subprocess.run(["oggenc", "-Q", "--serial", str(serial), "-q", str(quality), *extra, "-o", ogg_path, wav_path],
                   check=True)


def write_ogg(path, samples, rate, serial, quality=3):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, samples, rate)
        encode(wav, path, serial, quality)


def read_wav(path):
    with wave.open(path, "rb") as w:
        n, ch, rate, width = w.getnframes(), w.getnchannels(), w.getframerate(), w.getsampwidth()
        raw = w.readframes(n)
    assert width == 2, path
    a = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0
    if ch > 1:
        a = a.reshape(-1, ch)
    return a, rate
