#!/usr/bin/env node
// Banc des copies de sécurité : une copie de 50 Mo de bout en bout (paquet, chiffrement, pont, disque)
// par le script de données livré et le programme banc_copies, à côté de ses deux parties seules : le
// chiffrement du même paquet, puis l'écriture nue (écriture, fsync, renommage) des mêmes octets.
// Affiche les temps et le rapport du tout à la somme des parties (cible : 1,3 au plus).
// Usage : node bench/copies/copies.js [Mo] (après la construction dans build/)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { charger, RACINE } = require('../../tests/js/charger.js');

const MO = Number(process.argv[2]) || 50;
const BANC = path.join(RACINE, 'build/bench/copies/banc_copies');
const MDP = 'mot de passe du banc';
const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-banc-copies-'));

// Un magasin réaliste : des articles, un profil et ses pièces en data URL, 50 Mo en tout.
function magasin() {
  const s = { droit_codes: JSON.stringify([{ id: 'art-1', code: 'Code civil', numero: '1240' }]), 'sj-profiles': '[]' };
  const piece = 'data:application/pdf;base64,' + Buffer.alloc(750 * 1024, 7).toString('base64');
  for (let i = 0; Object.values(s).reduce((n, v) => n + v.length, 0) < MO * 1024 * 1024; i++) s[`sjp-p${i}-data`] = piece;
  return s;
}

// Le pont du banc : copie_ecrire passe le corps au programme par un tube, comme la page au shell.
function pont() {
  return {
    invoke(commande, args, options) {
      if (commande === 'secret_lire') return Promise.resolve(MDP);
      if (commande !== 'copie_ecrire') return Promise.reject(new Error('commande absente du banc : ' + commande));
      return new Promise((resolve, reject) => {
        const p = spawn(BANC, [dossier, options.headers['x-nom']], { stdio: ['pipe', 'pipe', 'inherit'] });
        let sortie = '';
        p.stdout.on('data', d => { sortie += d; });
        p.on('close', code => (code === 0 ? resolve(JSON.parse(sortie)) : reject(new Error('banc_copies : ' + code))));
        p.stdin.end(Buffer.from(args.buffer, args.byteOffset, args.byteLength));
      });
    },
  };
}

// Le meilleur de trois passages de chaque mesure, en alternance (tout, chiffrement, écriture, tout…) :
// le premier paie aussi la compilation à la volée, et un voisin bruyant pèse sur chacune.
async function mesurerEnAlternance(fonctions) {
  const meilleurs = fonctions.map(() => null);
  for (let i = 0; i < 3; i++) {
    for (let k = 0; k < fonctions.length; k++) {
      const debut = process.hrtime.bigint();
      const r = await fonctions[k]();
      const ms = Number(process.hrtime.bigint() - debut) / 1e6;
      if (!meilleurs[k] || ms < meilleurs[k].ms) meilleurs[k] = { r, ms };
    }
  }
  return meilleurs;
}

// Le btoa/atob de Node est écrit en JavaScript, bien plus lent que celui, natif, de la vue web.
const btoaNatif = s => Buffer.from(s, 'latin1').toString('base64');
const atobNatif = s => Buffer.from(s, 'base64').toString('latin1');

(async () => {
  const page = charger(['pages/donnees.js'], {
    globals: { crypto: globalThis.crypto, atob: atobNatif, btoa: btoaNatif, ordalisNatif: pont(), setTimeout: () => 0, setInterval: () => 0, alert() {}, confirm() { return false; } },
    stockage: magasin(),
  });
  // Un premier passage donne les octets de la copie, que l'écriture nue reprend.
  const essai = await page.ordalisDonnees.copierMaintenant();
  if (!essai || essai.interne !== true) throw new Error('copie ratée : ' + JSON.stringify(essai));
  const fichier = fs.readdirSync(path.join(dossier, 'Sauvegardes'))[0];
  const octets = fs.readFileSync(path.join(dossier, 'Sauvegardes', fichier));
  const paquet = { format: 'ordalis-sauvegarde', version: 1, date: new Date().toISOString(), localStorage: magasin(), pieces: {} };
  const texte = JSON.stringify(paquet);
  // Tout (le paquet, le chiffrement, le pont et le disque), puis les parties : le chiffrement du
  // même paquet, l'écriture nue des mêmes octets.
  // Le lancement du programme du banc (le pont du programme, lui, est dans le processus) se mesure à
  // part, programme lancé sans rien à écrire, et se retire du tout.
  const lancement = () => new Promise((resolve) => spawn(BANC, [], { stdio: 'ignore' }).on('close', resolve));
  const [tout, chiffrement, ecriture, lance] = await mesurerEnAlternance([
    () => page.ordalisDonnees.copierMaintenant(),
    () => page.ordalisCoffre.chiffrer(texte, MDP),
    () => {
      const cible = path.join(dossier, 'nue.json'), tmp = path.join(dossier, 'nue.tmp');
      const fd = fs.openSync(tmp, 'w', 0o600);
      fs.writeSync(fd, octets);
      fs.fsyncSync(fd);
      fs.closeSync(fd);
      fs.renameSync(tmp, cible);
    },
    lancement,
  ]);
  if (!tout.r || tout.r.interne !== true) throw new Error('copie ratée : ' + JSON.stringify(tout.r));
  fs.rmSync(dossier, { recursive: true, force: true });
  const somme = chiffrement.ms + ecriture.ms;
  const net = tout.ms - lance.ms;
  console.log(`copie de ${(octets.length / 1048576).toFixed(1)} Mo (paquet de ${(texte.length / 1048576).toFixed(1)} Mo)`);
  console.log(`de bout en bout       ${net.toFixed(0)} ms (${tout.ms.toFixed(0)} ms moins ${lance.ms.toFixed(0)} ms de lancement du programme du banc)`);
  console.log(`chiffrement seul      ${chiffrement.ms.toFixed(0)} ms`);
  console.log(`écriture nue          ${ecriture.ms.toFixed(0)} ms`);
  console.log(`rapport tout / (chiffrement + écriture) = ${(net / somme).toFixed(2)} (cible ≤ 1,3)`);
  console.log(`charge de la machine : ${os.loadavg().map(x => x.toFixed(2)).join(' ')}`);
})().catch(e => { console.error(e); process.exit(1); });
