#!/usr/bin/env node
// Banc de démarrage : du lancement du processus à la fin du chargement de Hub.html (événement
// load), puis la mémoire résidente une fois la page chargée ; ordalis et la référence nue
// (bench/demarrage/reference.cpp : les mêmes fichiers embarqués, décompressés d'avance, servis par
// un schéma nu) sont lancés en alternance (ordalis, référence, ordalis, référence…). Affiche les
// médianes, leurs rapports et la charge de la machine.
// Usage : node bench/demarrage/banc.js [tours]   (sans écran, il se relance sous xvfb-run)
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const RACINE = path.resolve(__dirname, '..', '..');
const ORDALIS = path.join(RACINE, 'build', 'shell', 'ordalis');
const REFERENCE = path.join(RACINE, 'build', 'bench', 'demarrage', 'banc_demarrage_reference');
const TOURS = Number(process.argv[2]) || 7;
const pause = ms => new Promise(r => setTimeout(r, ms));

if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1080x24', process.execPath, __filename, ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status === null ? 1 : r.status);
}
for (const f of [ORDALIS, REFERENCE]) {
  if (!fs.existsSync(f)) { console.error(`introuvable : ${f} (construire d'abord : cmake --build build)`); process.exit(1); }
}

// Les processus du programme : lui et ses descendants (processus web, réseau).
function descendants(pid) {
  const tous = [pid];
  for (let i = 0; i < tous.length; i++) {
    try {
      for (const t of fs.readdirSync(`/proc/${tous[i]}/task`)) {
        const e = fs.readFileSync(`/proc/${tous[i]}/task/${t}/children`, 'utf8').trim();
        if (e) tous.push(...e.split(/\s+/).map(Number));
      }
    } catch {}
  }
  return tous;
}
function champKo(fichier, nom) {
  try { const m = fs.readFileSync(fichier, 'utf8').match(new RegExp(`^${nom}:\\s+(\\d+) kB`, 'm')); return m ? Number(m[1]) : 0; }
  catch { return 0; }
}
const rss = pid => champKo(`/proc/${pid}/status`, 'VmRSS');
const pssArbre = pid => descendants(pid).reduce((n, p) => n + champKo(`/proc/${p}/smaps_rollup`, 'Pss'), 0);

function unTour(binaire, args, dossier) {
  return new Promise((ok, ko) => {
    const env = { ...process.env, HOME: dossier, XDG_DATA_HOME: path.join(dossier, 'data'),
      XDG_CACHE_HOME: path.join(dossier, 'cache'), XDG_CONFIG_HOME: path.join(dossier, 'config') };
    const debut = process.hrtime.bigint();
    const p = spawn(binaire, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
    let sortie = '', fini = false;
    const minuterie = setTimeout(() => { p.kill('SIGKILL'); ko(new Error(`${binaire} : pas de chargement en 60 s`)); }, 60000);
    p.stdout.on('data', async d => {
      sortie += d;
      if (fini || !/ordalis: page chargée /.test(sortie)) return;
      fini = true;
      const ms = Number(process.hrtime.bigint() - debut) / 1e6;
      await pause(1000);  // la mémoire une fois la page posée
      const memoire = { rss: rss(p.pid), pss: pssArbre(p.pid) };
      clearTimeout(minuterie);
      p.once('exit', () => ok({ ms, ...memoire }));
      p.kill('SIGTERM');
      setTimeout(() => p.kill('SIGKILL'), 10000).unref();
    });
  });
}

const mediane = v => { const t = [...v].sort((a, b) => a - b); return t[Math.floor(t.length / 2)]; };

(async () => {
  const mesures = { ordalis: [], reference: [] };
  for (let i = 0; i < TOURS + 1; i++) {
    for (const [nom, binaire, args] of [['ordalis', ORDALIS, ['--automation']], ['reference', REFERENCE, []]]) {
      const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-banc-'));
      try {
        const m = await unTour(binaire, args, dossier);
        if (i > 0) mesures[nom].push(m);  // le premier tour chauffe les caches du système
      } finally {
        try { fs.rmSync(dossier, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); } catch {}
      }
    }
  }
  const resume = nom => ({
    ms: mediane(mesures[nom].map(m => m.ms)),
    rss: mediane(mesures[nom].map(m => m.rss)),
    pss: mediane(mesures[nom].map(m => m.pss)),
  });
  const o = resume('ordalis'), r = resume('reference');
  const ligne = (titre, a, b, unite, cible) =>
    console.log(`${titre.padEnd(40)} ordalis ${a.toFixed(1).padStart(9)} ${unite}   référence ${b.toFixed(1).padStart(9)} ${unite}` +
      `   rapport ${(a / b).toFixed(3)}${cible ? ` (cible ≤ ${cible})` : ''}`);
  console.log(`banc de démarrage : ${TOURS} tours alternés (médianes), Hub.html et ses fichiers ; charge de la machine ${os.loadavg().map(x => x.toFixed(2)).join(' ')}`);
  ligne('lancement → load de la page', o.ms, r.ms, 'ms', '1.10');
  ligne('mémoire résidente du programme', o.rss / 1024, r.rss / 1024, 'Mio', '1.10');
  ligne('mémoire proportionnelle, tous processus', o.pss / 1024, r.pss / 1024, 'Mio', '');
})().catch(e => { console.error(e.message); process.exit(1); });
