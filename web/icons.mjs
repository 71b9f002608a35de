// The page's icons, drawn from the game's own art: the crowned head's portrait as a gold-ringed medallion on the
// night sky of the loading screen. Made at build time, so they follow the pictures whenever those change.
import { readFileSync } from 'node:fs';
import { decodePng, encodePng } from './png.mjs';

const SkyCentre = [0x1b, 0x21, 0x42];
const SkyEdge = [0x05, 0x06, 0x0f];
const Gold = [0xf2, 0xb3, 0x3d];
const GoldDark = [0x9a, 0x62, 0x12];

// One icon: `size` pixels square; the medallion's diameter is `disc` of the side; `sky` false leaves the corners
// transparent (the favicon, which sits on the browser's own tab colour).
function drawIcon(portrait, { size, disc, sky }) {
  const out = Buffer.alloc(size * size * 4);
  const sub = size <= 64 ? 6 : 3;  // samples per pixel and axis: small icons need more to stay smooth
  const radius = disc / 2;
  const ringInner = radius * 0.9;
  const sample = (u, v) => {
    // u, v in 0..1 of the portrait; nearest of its pixels (the supersampling averages them).
    const x = Math.min(portrait.width - 1, Math.max(0, Math.floor(u * portrait.width)));
    const y = Math.min(portrait.height - 1, Math.max(0, Math.floor(v * portrait.height)));
    const i = (y * portrait.width + x) * portrait.channels;
    const p = portrait.pixels;
    return [p[i], p[i + 1], p[i + 2], portrait.channels === 4 ? p[i + 3] / 255 : 1];
  };
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < sub; ++sy) {
        for (let sx = 0; sx < sub; ++sx) {
          const x = (px + (sx + 0.5) / sub) / size - 0.5;
          const y = (py + (sy + 0.5) / sub) / size - 0.5;
          const d = Math.hypot(x, y);
          let c, alpha;
          if (d < ringInner) {
            const [pr, pg, pb, pa] = sample(0.5 + (x / ringInner) * 0.5, 0.5 + (y / ringInner) * 0.5);
            // The portrait's own transparency shows the sky colour behind it.
            c = [0, 1, 2].map((k) => [pr, pg, pb][k] * pa + SkyCentre[k] * (1 - pa));
            alpha = 1;
          } else if (d < radius) {
            const t = (d - ringInner) / (radius - ringInner);  // a raised rim: bright in the middle
            const lit = 1 - Math.abs(t - 0.4) * 1.4;
            c = [0, 1, 2].map((k) => GoldDark[k] + (Gold[k] - GoldDark[k]) * Math.max(0, lit));
            alpha = 1;
          } else if (sky) {
            const t = Math.min(1, Math.hypot(x, y + 0.15) / 0.7);
            c = [0, 1, 2].map((k) => SkyCentre[k] + (SkyEdge[k] - SkyCentre[k]) * t);
            alpha = 1;
          } else {
            c = [0, 0, 0];
            alpha = 0;
          }
          r += c[0] * alpha;
          g += c[1] * alpha;
          b += c[2] * alpha;
          a += alpha;
        }
      }
      const i = (py * size + px) * 4;
      const n = sub * sub;
      out[i] = a ? Math.round(r / a) : 0;
      out[i + 1] = a ? Math.round(g / a) : 0;
      out[i + 2] = a ? Math.round(b / a) : 0;
      out[i + 3] = Math.round((a / n) * 255);
    }
  }
  return encodePng({ width: size, height: size, pixels: out });
}

// The icons by file name. "any" icons fill most of the square; the maskable one keeps the medallion inside the
// central circle that every launcher's mask leaves whole.
export function makeIcons(portraitFile) {
  const portrait = decodePng(readFileSync(portraitFile));
  return {
    'favicon-32.png': drawIcon(portrait, { size: 32, disc: 1, sky: false }),
    'apple-touch-icon.png': drawIcon(portrait, { size: 180, disc: 0.86, sky: true }),
    'icon-192.png': drawIcon(portrait, { size: 192, disc: 0.9, sky: true }),
    'icon-512.png': drawIcon(portrait, { size: 512, disc: 0.9, sky: true }),
    'icon-maskable-512.png': drawIcon(portrait, { size: 512, disc: 0.72, sky: true }),
  };
}
