#!/usr/bin/env node
// Banc de démarrage : du lancement du processus à la fin du chargement de Hub.html (événement
// load), puis la mémoire résidente une fois la page chargée ; ordalis et la référence nue
// (bench/demarrage/reference.cpp : les mêmes fichiers embarqués, décompressés d'avance, servis par
// un schéma nu) sont lancés en alternance (ordalis, référence, ordalis, référence…), chacun sur son
// propre profil gardé d'un tour à l'autre (le premier tour, celui du premier lancement, ne compte
// pas) : c'est le démarrage de tous les jours. Les deux tournent sous ORDALIS_CHRONO=1, sans
// --automation (la référence n'a pas d'automatisation), et relèvent leurs étapes à l'horloge
// monotone : le banc en tire le détail par étape. Un tour ne part qu'une fois tous les processus du
// tour précédent finis (processus web et réseau compris) et l'écran au repos : sinon la fin de l'un
// se paie dans le démarrage de l'autre, et surtout dans celui d'ordalis, dont l'initialisation de GTK
// suit de près le lancement quand la référence décompresse d'abord ses fichiers (temps retiré).
// Affiche les médianes, leurs rapports, le détail et la charge de la machine.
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
// Un processus encore là (un zombie ne compte plus : il a fini).
function vivant(pid) {
  try { return !/^\d+ \(.*\) [ZX] /s.test(fs.readFileSync(`/proc/${pid}/stat`, 'utf8')); } catch { return false; }
}
const REPOS_MS = 300;  // après la fin du tour précédent : le serveur X et le bus finissent de le défaire
const rss = pid => champKo(`/proc/${pid}/status`, 'VmRSS');
const pssArbre = pid => descendants(pid).reduce((n, p) => n + champKo(`/proc/${p}/smaps_rollup`, 'Pss'), 0);

// Les lignes « ordalis: étape <ms> <nom> » et « ordalis: cumul <ms> <n> <nom> », ramenées au lancement.
function releve(sortie, debutMs) {
  const etapes = new Map(), cumuls = new Map();
  for (const [, ms, nom] of sortie.matchAll(/^ordalis: étape ([\d.]+) (.+)$/gm)) etapes.set(nom, Number(ms) - debutMs);
  for (const [, ms, n, nom] of sortie.matchAll(/^ordalis: cumul ([\d.]+) (\d+) (.+)$/gm)) cumuls.set(nom, { ms: Number(ms), n: Number(n) });
  return { etapes, cumuls };
}

function unTour(binaire, args, dossier) {
  return new Promise((ok, ko) => {
    const env = { ...process.env, HOME: dossier, XDG_DATA_HOME: path.join(dossier, 'data'),
      XDG_CACHE_HOME: path.join(dossier, 'cache'), XDG_CONFIG_HOME: path.join(dossier, 'config'), ORDALIS_CHRONO: '1' };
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
      const arbre = descendants(p.pid);
      p.once('exit', async () => {
        for (const fin = Date.now() + 10000; arbre.some(vivant) && Date.now() < fin;) await pause(20);
        await pause(REPOS_MS);
        ok({ ms, ...memoire, ...releve(sortie, Number(debut) / 1e6) });
      });
      p.kill('SIGTERM');
      setTimeout(() => p.kill('SIGKILL'), 10000).unref();
    });
  });
}

const mediane = v => { const t = [...v].sort((a, b) => a - b); return t[Math.floor(t.length / 2)]; };

(async () => {
  const mesures = { ordalis: [], reference: [] };
  const profils = { ordalis: fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-banc-')),
    reference: fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-banc-ref-')) };
  try {
    for (let i = 0; i < TOURS + 1; i++) {
      for (const [nom, binaire] of [['ordalis', ORDALIS], ['reference', REFERENCE]]) {
        const m = await unTour(binaire, [], profils[nom]);
        if (i > 0) mesures[nom].push(m);  // le premier tour crée le profil et chauffe les caches du système
      }
    }
  } finally {
    for (const d of Object.values(profils)) {
      try { fs.rmSync(d, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); } catch {}
    }
  }
  // La référence décompresse tous les fichiers avant d'ouvrir sa fenêtre, ce qu'ordalis ne fait pas
  // (il décompresse chaque réponse à la demande) : ce temps-là est retiré de chacun de ses tours.
  for (const m of mesures.reference) {
    const d = m.etapes.get('fichiers décompressés d\'avance'), e = m.etapes.get('main');
    if (d === undefined || e === undefined) throw new Error('référence : relevé des étapes incomplet');
    m.decompression = d - e;
    m.ms -= m.decompression;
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
  console.log(`banc de démarrage : ${TOURS} tours alternés (médianes), Hub.html et ses fichiers, profils déjà créés`);
  ligne('lancement → load de la page', o.ms, r.ms, 'ms', '1.10');
  console.log(`  (référence : ${mediane(mesures.reference.map(m => m.decompression)).toFixed(1)} ms de décompression d'avance retirés)`);
  ligne('mémoire résidente du programme', o.rss / 1024, r.rss / 1024, 'Mio', '1.10');
  ligne('mémoire proportionnelle, tous processus', o.pss / 1024, r.pss / 1024, 'Mio', '');
  // Le détail : chaque étape en ms depuis le lancement (médianes), puis le temps cumulé des schémas.
  const etapes = nom => {
    const noms = [];
    for (const m of mesures[nom]) for (const e of m.etapes.keys()) if (!noms.includes(e)) noms.push(e);
    return noms.map(e => [e, mediane(mesures[nom].map(m => m.etapes.get(e) ?? NaN).filter(x => !Number.isNaN(x)))]);
  };
  const er = new Map(etapes('reference'));
  console.log('détail (ms depuis le lancement, médianes ; « — » : étape sans équivalent dans la référence)');
  let avant = 0;
  for (const [e, ms] of etapes('ordalis')) {
    const ref = er.has(e) ? `${er.get(e).toFixed(1).padStart(8)}` : '       —';
    console.log(`  ${e.padEnd(36)} ordalis ${ms.toFixed(1).padStart(8)} (+${(ms - avant).toFixed(1).padStart(6)})   référence ${ref}`);
    avant = ms;
  }
  for (const [e, ms] of er) if (!mesures.ordalis.some(m => m.etapes.has(e))) console.log(`  ${e.padEnd(36)} ordalis        —              référence ${ms.toFixed(1).padStart(8)}`);
  console.log('temps passé dans les schémas jusqu’au load (médianes : ms, requêtes)');
  for (const nom of ['ordalis', 'reference']) {
    const noms = [...new Set(mesures[nom].flatMap(m => [...m.cumuls.keys()]))];
    for (const c of noms) {
      const v = mesures[nom].map(m => m.cumuls.get(c)).filter(Boolean);
      console.log(`  ${nom.padEnd(9)} ${c.padEnd(40)} ${mediane(v.map(x => x.ms)).toFixed(1).padStart(7)} ms  ${mediane(v.map(x => x.n))} requêtes`);
    }
  }
  console.log(`charge de la machine (1, 5, 15 min) : ${os.loadavg().map(x => x.toFixed(2)).join(' ')}`);
})().catch(e => { console.error(e.message); process.exit(1); });
