#!/usr/bin/env python3
"""Paints the editor's pictures (the backdrop and the two knob bodies) and the product icon.

    make_pictures.py OUTPUT_DIR
    make_pictures.py --icon OUTPUT_DIR

The first writes backdrop.jpg (1536 x 1024), knobbody.png (512 x 512) and knobbodysmall.png
(256 x 256); the second the icon as icon-<size>.png for each size of ICON_SIZES and
tavrin.ico, holding the Windows sizes, and installer-side.bmp for the Windows installer. Every random choice comes from fixed seeds, so each
build embeds the same bytes."""

import io
import os
import struct
import sys

import numpy as np
from PIL import Image

# ------------------------------------------------------------------ helpers


def box_blur_axis(a, radius, axis):
    if radius < 1:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (radius + 1, radius)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * radius + 1, 2 * radius + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * radius + 1)).astype(np.float32)


def blur(a, sigma):
    """Three box passes per axis approximate a Gaussian of the given sigma."""
    r = max(int(round(np.sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)), 1)
    for _ in range(3):
        a = box_blur_axis(a, r, 0)
        a = box_blur_axis(a, r, 1)
    return a


def resize(a, width, height):
    return np.asarray(Image.fromarray(a.astype(np.float32), "F").resize((width, height), Image.BICUBIC))


def fbm(rng, width, height, base, octaves, gain=0.5):
    """Smooth fractal noise in 0..1 built from upsampled random grids."""
    total = np.zeros((height, width), np.float32)
    amplitude, norm = 1.0, 0.0
    cells = base
    for _ in range(octaves):
        gw = max(int(width / cells) + 2, 2)
        gh = max(int(height / cells) + 2, 2)
        total += amplitude * resize(rng.random((gh, gw), dtype=np.float32), width, height)
        norm += amplitude
        amplitude *= gain
        cells = max(cells / 2.0, 1.0)
    return total / norm


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def rgb(hexcode):
    return np.array([(hexcode >> 16) & 255, (hexcode >> 8) & 255, hexcode & 255], np.float32) / 255.0


def to_8bit(a):
    return np.clip(np.round(a * 255.0), 0, 255).astype(np.uint8)


# ------------------------------------------------------------------ backdrop


def forest_layer(rng, width, height, count, min_w, max_w, top_jitter):
    """Mask of tree trunks (1 = trunk): each sways a little, tapers upwards and has
    a ragged edge, so no two look machined."""
    mask = np.zeros((height, width), np.float32)
    ys = np.arange(height, dtype=np.float32)[:, None]
    xs = np.arange(width, dtype=np.float32)[None, :]
    for _ in range(count):
        x0 = rng.uniform(-0.05, 1.05) * width
        w = rng.uniform(min_w, max_w)
        lean = rng.uniform(-0.05, 0.05)
        top = rng.uniform(0.0, top_jitter) * height
        sway = resize(rng.random((4, 1), dtype=np.float32), 1, height)[:, :1] - 0.5
        rough = resize(rng.random((40, 1), dtype=np.float32), 1, height)[:, :1] - 0.5
        centre = x0 + lean * (ys - height) + sway * (3.0 + 0.35 * w)
        half = 0.5 * w * (0.7 + 0.45 * (ys / height)) * (1.0 + 0.12 * rough)
        trunk = smoothstep(half + 1.0, half - 1.0, np.abs(xs - centre)) * (ys >= top)
        mask = np.maximum(mask, trunk)
    return mask


def backdrop(width=1536, height=1024):
    rng = np.random.default_rng(20240611)
    ys = (np.arange(height, dtype=np.float32)[:, None] + 0.5) / height
    xs = (np.arange(width, dtype=np.float32)[None, :] + 0.5) / width
    shore = 0.43  # the far bank, where the water begins

    # Sky and mist behind the trees: near-black teal, warmer towards the light.
    light_x = 0.6
    mist = fbm(rng, width, height, 220.0, 5)
    sky = rgb(0x0b1012) * (1.0 - ys[..., None]) + rgb(0x06080a) * ys[..., None]
    glow = np.exp(-(((xs - light_x) / 0.22) ** 2) - ((ys - 0.02) / 0.35) ** 2)
    image = np.broadcast_to(sky, (height, width, 3)).copy()
    image += (glow * (0.5 + 0.7 * mist))[..., None] * rgb(0x3a2614)

    # The shaft: rays fanning down from a gap in the canopy, leaning left, with dust in them.
    source_x, source_y = light_x + 0.12, -0.25
    dx = (xs - source_x) * (width / height)
    dy = ys - source_y
    angle = np.arctan2(dx, dy)
    distance = np.sqrt(dx * dx + dy * dy)
    axis, spread = -0.22, 0.13
    cone = np.exp(-((angle - axis) / spread) ** 2)
    ray_noise = np.interp(angle.ravel(), np.linspace(-1.2, 1.2, 400), rng.random(400).astype(np.float32))
    ray_noise = blur(ray_noise.reshape(angle.shape), 1.5)
    rays = 0.45 + 1.1 * ray_noise ** 2
    shaft = cone * rays * np.exp(-(distance - 0.25) / 0.42) * (0.55 + 0.6 * mist)
    shaft = np.clip(shaft, 0.0, 1.6)
    image += shaft[..., None] * rgb(0xe09a58) * 0.8

    # Three rows of trunks: far ones lost in lit mist, near ones black.
    for count, min_w, max_w, jitter, tone, haze in ((46, 3.0, 9.0, 0.05, 0x0d0f10, 0.75),
                                                    (22, 10.0, 22.0, 0.02, 0x070809, 0.45),
                                                    (9, 26.0, 60.0, 0.0, 0x030304, 0.1)):
        trunks = forest_layer(rng, width, int(height * shore) + 4, count, min_w, max_w, jitter)
        trunks = np.pad(trunks, ((0, height - trunks.shape[0]), (0, 0)))
        colour = rgb(tone) + haze * 0.35 * shaft[..., None] * rgb(0xb07040)
        # Bark catches a little warm light on the side facing the shaft.
        edge = np.clip(trunks - np.roll(trunks, 2, axis=1), 0.0, 1.0)
        colour = colour + (edge * shaft * 0.18)[..., None] * rgb(0xd08a50)
        image = image * (1.0 - trunks[..., None]) + colour * trunks[..., None]

    # Canopy: a ragged dark fringe across the top with the gap where the light comes in.
    leaves = fbm(rng, width, height, 60.0, 5)
    canopy_edge = 0.1 + 0.11 * leaves - 0.12 * np.exp(-((xs - light_x - 0.1) / 0.08) ** 2)
    canopy = smoothstep(canopy_edge + 0.02, canopy_edge - 0.02, ys)
    image = image * (1.0 - 0.92 * canopy[..., None]) + rgb(0x040505) * 0.92 * canopy[..., None]

    # The far bank: low undergrowth where the trunks meet the water.
    bush = fbm(rng, width, height, 40.0, 4)
    bank_top = shore - 0.035 - 0.03 * bush
    bank = smoothstep(bank_top - 0.004, bank_top + 0.004, ys) * (ys < shore)
    image = image * (1.0 - bank[..., None]) + rgb(0x050606) * bank[..., None]

    # Water: the scene above mirrored, broken by wind ripples and rain rings, then darkened.
    above = image[: int(height * shore)]
    rows = np.arange(height) - int(height * shore)
    water_rows = np.clip(int(height * shore) - 1 - rows // 1, 0, above.shape[0] - 1)
    ripple = fbm(rng, width, height, 18.0, 3)
    xs_px = np.arange(width)[None, :]
    shift = ((ripple - 0.5) * 26.0 * (0.4 + ys)).astype(np.int32)
    src_x = np.clip(xs_px + shift, 0, width - 1)
    reflection = above[water_rows[:, None].repeat(width, 1), src_x]
    depth = np.clip((ys - shore) / (1.0 - shore), 0.0, 1.0)
    reflection = reflection * (0.55 * np.exp(-depth * 4.0))[..., None]
    below = (ys >= shore)[..., None]
    image = np.where(below, reflection + rgb(0x030405), image)

    # Rain rings on the water, catching the warm light near the reflection of the shaft.
    rings = np.zeros((height, width), np.float32)
    for _ in range(240):
        cx = rng.uniform(0, width)
        cy = rng.uniform(shore * height + 4, height)
        d = (cy / height - shore) / (1.0 - shore)
        radius = rng.uniform(6, 30) * (0.4 + 1.6 * d)
        x0, x1 = int(max(cx - radius * 1.3, 0)), int(min(cx + radius * 1.3, width))
        y0, y1 = int(max(cy - radius * 0.5, 0)), int(min(cy + radius * 0.5, height))
        if x1 <= x0 or y1 <= y0:
            continue
        gx = (np.arange(x0, x1)[None, :] - cx) / radius
        gy = (np.arange(y0, y1)[:, None] - cy) / (radius * 0.28)
        r = np.sqrt(gx * gx + gy * gy)
        ring = np.exp(-((r - 1.0) / 0.09) ** 2) + 0.5 * np.exp(-((r - 0.62) / 0.08) ** 2)
        rings[y0:y1, x0:x1] += ring * rng.uniform(0.4, 1.0)
    near_light = np.exp(-((xs - (light_x + 0.1)) / 0.25) ** 2) * np.exp(-depth * 2.2)
    image += (rings * (0.06 + 0.5 * near_light) * (ys >= shore))[..., None] * rgb(0xc88850) * 0.35

    # A soft bright line where the shaft meets the water.
    sheen = np.exp(-((ys - shore - 0.006) / 0.006) ** 2) * np.exp(-((xs - light_x - 0.07) / 0.12) ** 2)
    image += sheen[..., None] * rgb(0xd08a4c) * 0.28

    # Rain: thin slanted streaks, brightest inside the shaft.
    rain = np.zeros((height, width), np.float32)
    for _ in range(1400):
        x = rng.uniform(-60, width + 60)
        y = rng.uniform(-40, height * 0.9)
        length = rng.uniform(18, 60)
        for step in range(int(length)):
            px, py = int(x + step * 0.2), int(y + step)
            if 0 <= px < width and 0 <= py < height:
                rain[py, px] += 0.5 + 0.5 * np.sin(np.pi * step / length)
    rain = blur(rain, 0.7)
    rain_light = 0.05 + 1.4 * (shaft + 0.15 * glow)
    image += (np.clip(rain, 0, 1) * rain_light * 0.32)[..., None] * rgb(0xe7c9a4)

    # Mist drifting just above the water.
    low_mist = np.exp(-((ys - shore + 0.02) / 0.05) ** 2) * (0.3 + 0.7 * mist)
    image += (low_mist * 0.05)[..., None] * rgb(0x6a5a4c)

    # The lower two thirds sink towards black; vignette and fine grain finish it.
    image *= (1.0 - 0.75 * smoothstep(0.32, 0.95, ys))[..., None]
    vignette = 1.0 - 0.55 * (((xs - 0.5) / 0.7) ** 2 + ((ys - 0.4) / 0.9) ** 2)
    image *= np.clip(vignette, 0.2, 1.0)[..., None]
    image = np.clip(image, 0.0, 1.0) ** 1.02
    image += (rng.random((height, width), dtype=np.float32)[..., None] - 0.5) * (1.6 / 255.0)
    return to_8bit(image)


# ------------------------------------------------------------------ knob body


def knob_body(size):
    """RGBA disc: brushed dark metal face, bronze rim, soft shadow; rendered at 2x."""
    rng = np.random.default_rng(7 + size)
    n = size * 2
    c = n / 2.0
    big_r = 0.375 * n
    ys, xs = np.mgrid[0:n, 0:n].astype(np.float32) + 0.5
    dx, dy = xs - c, ys - c
    r = np.sqrt(dx * dx + dy * dy)
    theta = np.arctan2(dy, dx)

    def disc(radius, feather=1.0):
        return smoothstep(radius + feather, radius - feather, r)

    # Soft shadow under the knob, falling slightly down.
    shadow = blur(((np.sqrt(dx * dx + (dy - 0.05 * big_r) ** 2)) < big_r * 1.02).astype(np.float32), 0.07 * big_r)
    shadow_alpha = 0.75 * shadow

    # Brushed face: concentric grain along the radius plus anisotropic sheen.
    grain = rng.random(int(n), dtype=np.float32)
    grain = np.interp(r.ravel(), np.arange(n, dtype=np.float32) * 0.5, grain).reshape(r.shape)
    fine = rng.random((n, n), dtype=np.float32)
    fine = box_blur_axis(fine, 1, 1)
    sheen = np.abs(np.cos(theta + 0.75)) ** 6 * 0.55 + np.abs(np.cos(theta + 0.75)) ** 40 * 0.35
    light = 0.55 + 0.45 * (-dy / big_r) * 0.5
    face = rgb(0x202126) * light[..., None]
    face += (sheen * 0.11 * (r / big_r))[..., None] * rgb(0xb8b2aa)
    face += ((grain - 0.5) * 0.05 + (fine - 0.5) * 0.025)[..., None]

    # Bronze rim with a bevel: lit from the top left, deep brown at the bottom right.
    rim_in = 0.92 * big_r
    along = (-(dx + dy) / (np.sqrt(2.0) * big_r) + 1.0) * 0.5
    bronze = rgb(0x3b2414) * (1.0 - along[..., None]) + rgb(0xc08a55) * along[..., None]
    bevel = np.clip((r - rim_in) / (big_r - rim_in), 0.0, 1.0)
    bronze *= (0.75 + 0.5 * np.sin(bevel * np.pi))[..., None]
    bronze += (np.abs(np.cos(theta + 0.75)) ** 12 * 0.18)[..., None] * rgb(0xffd9a8)
    bronze += ((grain - 0.5) * 0.04)[..., None]
    groove = np.exp(-((r - rim_in) / (0.012 * big_r)) ** 2)

    rim_mask = smoothstep(rim_in - 1.0, rim_in + 1.0, r)
    body = face * (1.0 - rim_mask[..., None]) + bronze * rim_mask[..., None]
    body *= (1.0 - 0.7 * groove)[..., None]
    # Fine highlight on the outer lip.
    lip = np.exp(-((r - big_r + 1.5) / 1.2) ** 2) * np.clip(-(dx + dy) / (np.sqrt(2.0) * r + 1e-6), 0, 1)
    body += (lip * 0.35)[..., None] * rgb(0xffe2bd)

    inside = disc(big_r)
    alpha = inside + shadow_alpha * (1.0 - inside)
    colour = body * inside[..., None]  # premultiplied; the shadow is black
    rgb_out = np.where(alpha[..., None] > 1e-5, colour / np.maximum(alpha[..., None], 1e-5), 0.0)
    rgba = np.dstack([to_8bit(np.clip(rgb_out, 0.0, 1.0)), to_8bit(alpha)])

    image = Image.fromarray(rgba, "RGBA")
    return image.resize((size, size), Image.LANCZOS)


# ------------------------------------------------------------------ icon

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
WINDOWS_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def cubic(p0, p1, p2, p3, steps=48):
    t = np.linspace(0.0, 1.0, steps)[:, None]
    u = 1.0 - t
    return u ** 3 * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t ** 3 * p3


def brand_strand(x, y, width, h, t):
    """One of the mark's nine strands as a polyline: the path kit/BrandHeader.cpp strokes."""
    d = 0.34 * h * t
    e = 0.2 * d

    def P(fx, fy, dy=0.0):
        return np.array([x + fx * width, y + fy * h + dy])

    segments = ((P(0, 0.7, e), P(0.1, 0.42, 0.8 * d), P(0.18, 0.1, d), P(0.3, 0.14, 0.6 * d)),
                (P(0.3, 0.14, 0.6 * d), P(0.42, 0.18, -0.4 * d), P(0.44, 0.86, -d), P(0.56, 0.8, -0.6 * d)),
                (P(0.56, 0.8, -0.6 * d), P(0.66, 0.76, 0.4 * d), P(0.72, 0.12, d), P(0.84, 0.2, 0.6 * d)),
                (P(0.84, 0.2, 0.6 * d), P(0.92, 0.26), P(0.96, 0.52, -0.4 * d), P(1.0, 0.62, -e)))
    return np.concatenate([cubic(*s) for s in segments])


def stroke_mask(points, size, thickness):
    """Coverage (0..1) of a round-capped polyline of the given thickness."""
    from PIL import ImageDraw
    mask = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(mask)
    flat = [tuple(p) for p in points]
    draw.line(flat, fill=255, width=max(int(round(thickness)), 1), joint="curve")
    r = thickness / 2.0
    for p in (points[0], points[-1]):
        draw.ellipse([p[0] - r, p[1] - r, p[0] + r, p[1] + r], fill=255)
    return np.asarray(mask, np.float32) / 255.0


def icon_picture(size, oversample=8):
    """The brand mark in its amber on a dark rounded tile, drawn large and scaled down."""
    n = size * oversample
    ys, xs = np.mgrid[0:n, 0:n].astype(np.float32) + 0.5

    # The tile: the editor's background, warmer at the top, with a faint amber rim.
    inset, radius = 0.04 * n, 0.2 * n
    qx = np.maximum(np.abs(xs - n / 2) - (n / 2 - inset - radius), 0.0)
    qy = np.maximum(np.abs(ys - n / 2) - (n / 2 - inset - radius), 0.0)
    edge = np.sqrt(qx * qx + qy * qy) - radius
    tile = smoothstep(oversample * 0.5, -oversample * 0.5, edge)
    rim = np.exp(-((edge + 0.012 * n) / (0.008 * n)) ** 2) * tile
    fall = ys[..., None] / n
    colour = rgb(0x1d1712) * (1.0 - fall) + rgb(0x0c0d10) * fall
    colour = colour + (rim * 0.22)[..., None] * rgb(0xe6a56e)

    # The mark, as the brand header draws it: nine strands, the centre one the strongest.
    width = 0.8 * n
    h = width / 2.3
    x, y = (n - width) / 2.0, (n - h) / 2.0 + 0.02 * n
    # Small icons thicken the strands, which would otherwise thin out to nothing.
    lw = max(0.045 * h, 0.7) * (1.0 + 0.8 * min(max((64.0 - size) / 40.0, 0.0), 1.0))
    mark = rgb(0xd9a679)
    bright = mark + (1.0 - mark) * (1.0 - 1.0 / 1.6)
    gx = np.clip((xs[0] - x) / width, 0.0, 1.0)
    for k in range(9):
        t = k / 8.0 - 0.5
        weight = 1.0 - 1.4 * abs(t)
        ends, middle = 0.5 * weight + 0.15, min(max(0.65 * weight + 0.35, 0.0), 1.0)
        stops = [0.0, 0.25, 0.8, 1.0]
        alpha = np.interp(gx, stops, [ends, middle, middle, ends])
        shade = np.stack([np.interp(gx, stops, [mark[c], bright[c], bright[c], mark[c]]) for c in range(3)], -1)
        cover = stroke_mask(brand_strand(x, y, width, h, t), n, (0.6 * weight + 0.6) * lw) * alpha[None, :] * tile
        colour = colour * (1.0 - cover[..., None]) + shade[None, :, :] * cover[..., None]

    rgba = np.dstack([to_8bit(np.clip(colour, 0.0, 1.0)), to_8bit(tile)])
    return Image.fromarray(rgba, "RGBA").resize((size, size), Image.LANCZOS)


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False)
    return out.getvalue()


def windows_icon(pictures):
    """An .ico holding one PNG per size, as Windows Vista and later read them."""
    entries = [(size, png_bytes(pictures[size])) for size in WINDOWS_ICON_SIZES]
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory, data = b"", b""
    for size, png in entries:
        side = size % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return header + directory + data


def installer_side(width=164, height=314):
    """The picture down the left of the Windows installer's first and last pages: the icon's
    mark on the editor's dark backdrop, warmer at the top."""
    tile = icon_picture(128, 4)
    fall = (np.arange(height, dtype=np.float32)[:, None, None] + 0.5) / height
    colour = rgb(0x2a1f16) * (1.0 - fall) + rgb(0x0c0d10) * fall
    side = Image.fromarray(to_8bit(np.broadcast_to(colour, (height, width, 3)).copy()), "RGB")
    side.paste(tile, ((width - 128) // 2, 48), tile)
    return side


def write_icons(out):
    installer_side().save(os.path.join(out, "installer-side.bmp"))
    pictures = {size: icon_picture(size, 8 if size <= 64 else 4) for size in ICON_SIZES}
    for size, picture in pictures.items():
        picture.save(os.path.join(out, "icon-%d.png" % size), optimize=False)
    with open(os.path.join(out, "tavrin.ico"), "wb") as f:
        f.write(windows_icon(pictures))


def main(argv):
    icons = len(argv) == 3 and argv[1] == "--icon"
    if len(argv) != 2 and not icons:
        sys.stderr.write(__doc__)
        return 2
    out = argv[-1]
    os.makedirs(out, exist_ok=True)
    if icons:
        write_icons(out)
        return 0
    knob_body(512).save(os.path.join(out, "knobbody.png"), optimize=False)
    knob_body(256).save(os.path.join(out, "knobbodysmall.png"), optimize=False)
    Image.fromarray(backdrop(), "RGB").save(os.path.join(out, "backdrop.jpg"), quality=90, subsampling=0)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
