#!/usr/bin/env node
// Dessine les images des états vides (pages/img/vides/<outil>-jour.webp et -nuit.webp) : un dessin au
// trait par outil, en deux couleurs, sur fond transparent. Lancé à la main quand un dessin change
// (il demande ImageMagick) ; les .webp produits sont versionnés. Ce n'est pas un générateur d'installation.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const CIBLE = path.resolve(__dirname, '..', 'pages', 'img', 'vides');
const TEINTES = {
  jour: { trait: '#45454F', acc: '#5034DC', doux: '#E4E2DB' },
  nuit: { trait: '#BDBDCC', acc: '#B3A3FF', doux: '#262634' },
};

// Chaque dessin reçoit les teintes et rend le contenu d'un SVG de 480 × 320.
const DESSINS = {
  memo: t => `
    <rect x="180" y="60" width="200" height="130" rx="14" fill="${t.doux}" stroke="${t.trait}"/>
    <rect x="160" y="80" width="200" height="130" rx="14" fill="${t.doux}" stroke="${t.trait}"/>
    <rect x="140" y="100" width="200" height="130" rx="14" fill="${t.doux}" stroke="${t.acc}"/>
    <path d="M175 140h120M175 165h90M175 190h105" stroke="${t.trait}"/>
    <path d="M330 250l12 12 26-30" stroke="${t.acc}"/>`,
  arret: t => `
    <path d="M170 60h110l40 40v160H170z" fill="${t.doux}" stroke="${t.trait}"/>
    <path d="M280 60v40h40" stroke="${t.trait}"/>
    <path d="M195 130h100M195 155h100M195 180h70" stroke="${t.trait}"/>
    <path d="M292 178l26-26 22 22-26 26z" fill="${t.doux}" stroke="${t.acc}"/>
    <path d="M327 189l42 42" stroke="${t.acc}"/>
    <path d="M300 262h80" stroke="${t.acc}"/>`,
  codes: t => `
    <path d="M240 90c-30-18-70-22-110-14v160c40-8 80-4 110 14z" fill="${t.doux}" stroke="${t.trait}"/>
    <path d="M240 90c30-18 70-22 110-14v160c-40-8-80-4-110 14z" fill="${t.doux}" stroke="${t.trait}"/>
    <path d="M240 90v160" stroke="${t.trait}"/>
    <path d="M155 115c25-4 50-2 65 6M155 145c25-4 50-2 65 6M260 121c15-8 40-10 65-6M260 151c15-8 40-10 65-6" stroke="${t.trait}"/>
    <text x="285" y="210" font-family="sans-serif" font-size="34" fill="${t.acc}" stroke="none">§</text>`,
  considerant: t => `
    <rect x="195" y="50" width="90" height="44" rx="10" fill="${t.doux}" stroke="${t.acc}"/>
    <rect x="110" y="150" width="90" height="44" rx="10" fill="${t.doux}" stroke="${t.trait}"/>
    <rect x="280" y="150" width="90" height="44" rx="10" fill="${t.doux}" stroke="${t.trait}"/>
    <rect x="285" y="240" width="80" height="40" rx="10" fill="none" stroke="${t.trait}" stroke-dasharray="6 6"/>
    <path d="M240 94v28H155v28M240 122h85v28M325 194v46" stroke="${t.trait}"/>`,
  diligences: t => `
    <rect x="130" y="110" width="220" height="140" rx="14" fill="${t.doux}" stroke="${t.trait}"/>
    <path d="M200 110V90a10 10 0 0 1 10-10h60a10 10 0 0 1 10 10v20" stroke="${t.trait}"/>
    <path d="M130 160h220" stroke="${t.trait}"/>
    <rect x="225" y="150" width="30" height="22" rx="5" fill="${t.doux}" stroke="${t.acc}"/>
    <circle cx="360" cy="230" r="30" fill="none" stroke="${t.acc}"/>
    <path d="M360 212v18l12 8" stroke="${t.acc}"/>`,
  quantieme: t => `
    <rect x="140" y="70" width="200" height="190" rx="16" fill="${t.doux}" stroke="${t.trait}"/>
    <path d="M140 115h200M185 55v30M295 55v30" stroke="${t.trait}"/>
    <path d="M175 150h20M230 150h20M285 150h20M175 185h20M230 185h20M175 220h20M230 220h20" stroke="${t.trait}"/>
    <circle cx="295" cy="200" r="24" fill="none" stroke="${t.acc}"/>
    <path d="M284 200l8 8 15-17" stroke="${t.acc}"/>`,
};

function svg(dessin, t) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="480" height="320" viewBox="0 0 480 320">
  <g fill="none" stroke-width="5" stroke-linecap="round" stroke-linejoin="round">${dessin(t)}
  </g></svg>`;
}

fs.mkdirSync(CIBLE, { recursive: true });
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vides-'));
for (const [outil, dessin] of Object.entries(DESSINS)) {
  for (const [moment, t] of Object.entries(TEINTES)) {
    const source = path.join(tmp, `${outil}-${moment}.svg`);
    fs.writeFileSync(source, svg(dessin, t));
    execFileSync('convert', ['-background', 'none', source, '-quality', '90', '-define', 'webp:lossless=false',
      path.join(CIBLE, `${outil}-${moment}.webp`)]);
  }
}
fs.rmSync(tmp, { recursive: true, force: true });
console.log('[dessiner-vides] 12 images écrites dans pages/img/vides/');
