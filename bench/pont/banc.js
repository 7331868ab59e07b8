#!/usr/bin/env node
// Banc du pont : l'aller-retour d'une commande vide (maj_active) et d'un corps brut de 10 Mo
// (codes_essai_rapport, qui le lit en entier puis répond l'erreur du pont), dans Ordalis par
// window.ordalisNatif.invoke, à côté du même aller-retour par fetch vers un schéma maison nu
// (bench/pont/reference.cpp). Le même code de mesure (mesure.js) tourne dans les deux pages.
// Affiche les durées moyennes d'un tour et les rapports (cible : au plus 1,2).
// Usage : node bench/pont/banc.js [tours commande vide] [tours 10 Mo]   (sans écran : xvfb-run)
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const RACINE = path.resolve(__dirname, '..', '..');
const REFERENCE = path.join(RACINE, 'build', 'bench', 'pont', 'banc_pont_reference');
const MESURE = path.join(__dirname, 'mesure.js');
const TOURS = { vide: Number(process.argv[2]) || 300, dixMo: Number(process.argv[3]) || 15 };

if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1080x24', process.execPath, __filename, ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status === null ? 1 : r.status);
}

function reference() {
  return new Promise((ok, ko) => {
    const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'banc-pont-'));
    const p = spawn(REFERENCE, [MESURE, String(TOURS.vide), String(TOURS.dixMo)], {
      env: { ...process.env, HOME: dossier, XDG_CACHE_HOME: path.join(dossier, 'cache'), XDG_DATA_HOME: path.join(dossier, 'data') },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let sortie = '';
    const minuterie = setTimeout(() => { p.kill('SIGKILL'); ko(new Error('référence : pas de résultat en 120 s')); }, 120000);
    p.stdout.on('data', d => {
      sortie += d;
      const m = /banc-pont (\{.*\})/.exec(sortie);
      if (!m) return;
      clearTimeout(minuterie);
      p.kill('SIGTERM');
      fs.rmSync(dossier, { recursive: true, force: true });
      ok(JSON.parse(m[1]));
    });
  });
}

async function ordalis() {
  const { demarrer } = require(path.join(RACINE, 'tests', 'desktop', 'pilote.js'));
  const o = await demarrer();
  try {
    const script = fs.readFileSync(MESURE, 'utf8') + `
      const [tours, fin] = arguments;
      mesurerPont(corps => corps
        ? window.ordalisNatif.invoke('codes_essai_rapport', corps).catch(() => null)
        : window.ordalisNatif.invoke('maj_active'), tours).then(fin);`;
    return await o.executerAsync(script, TOURS);
  } finally {
    await o.arreter();
  }
}

(async () => {
  for (const f of [REFERENCE, path.join(RACINE, 'build', 'shell', 'ordalis')]) {
    if (!fs.existsSync(f)) { console.error(`introuvable : ${f} (construire d'abord : cmake --build build)`); process.exit(1); }
  }
  const ref = await reference();
  const ord = await ordalis();
  const ligne = (nom, a, b) => console.log(`${nom.padEnd(26)} ordalis ${a.toFixed(3).padStart(8)} ms   référence ${b.toFixed(3).padStart(8)} ms   rapport ${(a / b).toFixed(2)}`);
  console.log(`banc du pont : durée moyenne d'un aller-retour sur ${TOURS.vide} et ${TOURS.dixMo} tours (cible : rapport ≤ 1,2)`);
  ligne('commande vide', ord.vide, ref.vide);
  ligne('corps brut de 10 Mo', ord.dix_mo, ref.dix_mo);
})().catch(e => { console.error(e); process.exit(1); });
