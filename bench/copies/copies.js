#!/usr/bin/env node
// Banc des copies de sécurité, dans le vrai programme : une copie protégée de 50 Mo de bout en bout
// (lecture du magasin, paquet, chiffrement, pont, disque) par window.ordalisDonnees.copierMaintenant,
// à côté de ses deux parties seules : le chiffrement du même paquet par la même page
// (ordalisCoffre.chiffrer), puis l'écriture nue (écriture, fsync, renommage) des mêmes octets par ce
// banc. Le programme tourne déjà : son lancement n'est dans aucune mesure. Un tour de plus, non
// chronométré, relève par horodatage dans la page le plus long moment où elle n'a pas répondu.
// Puis la même copie dans Chromium (le même donnees.js sur un pont factice qui reçoit les morceaux,
// les pièces dans IndexedDB) : sa durée et sa tâche la plus longue, par PerformanceObserver et par
// horodatage.
// Affiche les temps, le rapport du tout à la somme des parties (cible : 1,3 au plus), la tâche la plus
// longue dans chaque moteur (cible : 100 ms au plus) et la charge de la machine.
// Usage (après la construction ; il faut un trousseau et un écran) :
//   dbus-run-session -- scripts/avec-trousseau xvfb-run -a node bench/copies/copies.js [Mo]
// ORDALIS_BINAIRE (le programme) et ORDALIS_PAGES (le dossier des pages servies à Chromium) comparent
// une autre version.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { demarrer } = require('../../tests/desktop/pilote.js');
const { ouvrirNavigateur } = require('../../tests/web/navigateur.js');

const MO = Number(process.argv[2]) || 50;
const MDP = 'mot de passe du banc';

// Exécute une promesse de la page et rend sa valeur ; une erreur de la page fait échouer le banc.
async function promesse(o, corps, ...args) {
  const r = await o.executerAsync(`const fini = arguments[arguments.length - 1];
    Promise.resolve().then(async () => { ${corps} }).then(v => fini({ v }), e => fini({ erreur: String((e && e.message) || e) }));`, ...args);
  if (r.erreur) throw new Error(r.erreur);
  return r.v;
}

// Un magasin réaliste : un article, un profil et ses pièces en data URL, MO Mo en tout.
const REMPLIR = `
  const [mo] = arguments;
  localStorage.setItem('droit_codes', JSON.stringify([{ id: 'art-1', code: 'Code civil', numero: '1240' }]));
  localStorage.setItem('sj-profiles', '[]');
  const piece = 'data:application/pdf;base64,' + btoa(String.fromCharCode(7).repeat(750 * 1024));
  for (let i = 0, n = 0; n < mo * 1048576; i++, n += piece.length) localStorage.setItem('sjp-p' + i + '-data', piece);`;

const TOUT = `
  const t = performance.now();
  const r = await window.ordalisDonnees.copierMaintenant();
  if (!r || r.interne !== true) throw new Error('copie ratée : ' + JSON.stringify(r));
  return performance.now() - t;`;

// Le paquet de la copie, fait une fois hors mesure ; puis son seul chiffrement.
const CHIFFREMENT = `
  if (!window.paquetDuBanc) {
    const ls = {};
    for (let i = 0; i < localStorage.length; i++) { const k = localStorage.key(i); ls[k] = localStorage.getItem(k); }
    window.paquetDuBanc = JSON.stringify({ format: 'ordalis-sauvegarde', version: 1, date: new Date().toISOString(), localStorage: ls, pieces: {} });
  }
  const t = performance.now();
  const env = await window.ordalisCoffre.chiffrer(window.paquetDuBanc, arguments[0]);
  if (!env.donnees) throw new Error('chiffrement raté');
  return performance.now() - t;`;

// Mesure f : sa durée et le plus long moment où la page n'a rien pu faire d'autre pendant qu'elle
// tournait (le plus long intervalle entre deux messages que la page s'envoie en boucle).
const MESURER = `
  const mesurer = async f => {
    let plusLongue = 0, dernier = performance.now(), encore = true;
    const canal = new MessageChannel();
    canal.port1.onmessage = () => {
      const t = performance.now();
      plusLongue = Math.max(plusLongue, t - dernier);
      dernier = t;
      if (encore) canal.port2.postMessage(0);
    };
    canal.port2.postMessage(0);
    const debut = performance.now();
    try { await f(); } finally { encore = false; }
    const duree = performance.now() - debut;
    await new Promise(r => setTimeout(r, 50));
    return [duree, Math.max(plusLongue, performance.now() - dernier - 50)];
  };
`;

// Le plus long blocage de la page pendant une vraie copie.
const PLUS_LONGUE = MESURER + `
  const [, bloc] = await mesurer(async () => {
    const r = await window.ordalisDonnees.copierMaintenant();
    if (!r || r.interne !== true) throw new Error('copie ratée : ' + JSON.stringify(r));
  });
  return bloc;`;

// Le détail : chaque étape de la copie seule, sa durée et le plus long moment où la page n'a pas
// répondu pendant qu'elle tournait.
const DETAIL = MESURER + `
  const d = {};
  let octets, chiffre;
  // D'un bloc pour mémoire : la copie, elle, encode par tranches et rend la main entre deux.
  d["UTF-8 du paquet (TextEncoder, d'un bloc)"] = await mesurer(async () => { octets = new TextEncoder().encode(window.paquetDuBanc); });
  const cle = await crypto.subtle.importKey('raw', new Uint8Array(32), 'AES-GCM', false, ['encrypt']);
  d['AES-GCM du moteur'] = await mesurer(async () => { chiffre = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: new Uint8Array(12) }, cle, octets)); });
  d['PBKDF2 du moteur (600 000 tours)'] = await mesurer(async () => {
    const brut = await crypto.subtle.importKey('raw', new TextEncoder().encode('x'), 'PBKDF2', false, ['deriveKey']);
    await crypto.subtle.deriveKey({ name: 'PBKDF2', salt: new Uint8Array(16), iterations: 600000, hash: 'SHA-256' }, brut, { name: 'AES-GCM', length: 256 }, false, ['encrypt']);
  });
  d["Base64 natif (toBase64), d'un bloc"] = await mesurer(async () => { if (chiffre.toBase64) chiffre.toBase64(); });
  const corps = new Uint8Array(Math.ceil(chiffre.length / 3) * 4).fill(65);
  const nom = 'ordalis-auto-2000-01-01.json';
  d["pont : copie_ecrire du corps, d'un bloc"] = await mesurer(() => window.ordalisNatif.invoke('copie_ecrire', corps, { headers: { 'x-nom': nom } }));
  // Comme la copie : des morceaux de 4 Mio, un seul en route à la fois.
  d['pont : copie_ecrire en morceaux de 4 Mio'] = await mesurer(async () => {
    for (let p = 0, n = 4 << 20; p < corps.length; p += n) {
      const h = { 'x-nom': nom, 'x-copie': 'banc', 'x-position': String(p) };
      if (p + n >= corps.length) h['x-total'] = String(corps.length);
      await window.ordalisNatif.invoke('copie_ecrire', corps.subarray(p, p + n), { headers: h });
    }
  });
  return d;`;

// Chromium : une page qui ne charge que donnees.js, sur un pont factice qui rend le mot de passe et
// reçoit les morceaux de la copie comme le shell (la réponse de la copie avec le dernier).
const PAGE_CHROMIUM = '<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><script src="donnees.js"></script></head><body></body></html>';
function pontDuBanc(mdp) {
  window.ordalisNatif = {
    invoke(commande, args, options) {
      if (commande === 'secret_lire') return Promise.resolve(args.compte === 'mdp-copies' ? mdp : null);
      if (commande !== 'copie_ecrire') return Promise.resolve(null);
      window.octetsRecus = (window.octetsRecus || 0) + args.byteLength;
      return new Promise(r => setTimeout(r, 0)).then(() => (options.headers['x-total'] ? { interne: true, externe: 'aucun' } : null));
    },
  };
}
// Le magasin du moteur est trop petit pour 50 Mo : les pièces vont dans la base des pièces jointes.
const REMPLIR_PIECES = `
  const [mo] = arguments;
  localStorage.setItem('droit_codes', JSON.stringify([{ id: 'art-1', code: 'Code civil', numero: '1240' }]));
  const base = await new Promise((ok, ko) => {
    const r = indexedDB.open('ordalis-pj', 1);
    r.onupgradeneeded = () => r.result.createObjectStore('pieces');
    r.onsuccess = () => ok(r.result); r.onerror = () => ko(r.error);
  });
  const piece = 'data:application/pdf;base64,' + btoa(String.fromCharCode(7).repeat(750 * 1024));
  await new Promise((ok, ko) => {
    const tx = base.transaction('pieces', 'readwrite');
    for (let i = 0, n = 0; n < mo * 1048576; i++, n += piece.length) tx.objectStore('pieces').put(piece, 'pj-' + i);
    tx.oncomplete = ok; tx.onerror = () => ko(tx.error);
  });
  base.close();`;
// Une copie mesurée : durée, plus long blocage par horodatage et plus longue tâche vue par
// PerformanceObserver.
const COPIE_CHROMIUM = MESURER + `
  const taches = [];
  const observateur = new PerformanceObserver(l => { for (const e of l.getEntries()) taches.push(e.duration); });
  observateur.observe({ type: 'longtask' });
  window.octetsRecus = 0;
  const [duree, bloc] = await mesurer(async () => {
    const r = await window.ordalisDonnees.copierMaintenant();
    if (!r || r.interne !== true) throw new Error('copie ratée : ' + JSON.stringify(r));
  });
  await new Promise(r => setTimeout(r, 100));
  observateur.disconnect();
  return [duree, bloc, Math.max(0, ...taches), window.octetsRecus];`;

async function chromium() {
  const nav = await ouvrirNavigateur({ racine: process.env.ORDALIS_PAGES ? path.resolve(process.env.ORDALIS_PAGES) : undefined });
  try {
    const page = await nav.nouvellePage();
    await page.addInitScript(pontDuBanc, MDP);
    await page.route(nav.base + 'banc-copies.html', r => r.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: PAGE_CHROMIUM }));
    await page.goto(nav.base + 'banc-copies.html');
    const evaluer = corps => page.evaluate(`(async function () { ${corps} })(${MO})`);
    await evaluer(REMPLIR_PIECES);
    await evaluer(COPIE_CHROMIUM);  // chauffe
    // Trois copies : la meilleure durée, les pires blocages.
    let duree = Infinity, bloc = 0, tache = 0, octets = 0;
    for (let i = 0; i < 3; i++) {
      const [d, b, t, n] = await evaluer(COPIE_CHROMIUM);
      duree = Math.min(duree, d); bloc = Math.max(bloc, b); tache = Math.max(tache, t); octets = n;
    }
    console.log(`Chromium : copie de ${(octets / 1048576).toFixed(1)} Mo, pièces dans IndexedDB, pont factice, protégée par mot de passe`);
    console.log(`Chromium : de bout en bout ${duree.toFixed(0)} ms (meilleure de trois)`);
    // L'observateur ne voit que les tâches de plus de 50 ms.
    console.log(`Chromium : tâche la plus longue de la page pendant la copie : ${tache ? tache.toFixed(0) : '< 50'} ms (PerformanceObserver), ` +
      `${bloc.toFixed(0)} ms (horodatage) (cible ≤ 100 ms, pire de trois)`);
  } finally {
    await nav.fermer();
  }
}

(async () => {
  const o = await demarrer();
  try {
    // Une machine chargée peut passer les 30 s que WebDriver accorde d'ordinaire à un script.
    await o._requete('POST', o._s('/timeouts'), { script: 600000 });
    await promesse(o, `return window.ordalisDonnees.protection.activer(arguments[0]);`, MDP);
    await promesse(o, REMPLIR, MO);
    // Un premier passage chauffe la page et donne le fichier de la copie, que l'écriture nue reprend.
    await promesse(o, TOUT);
    const sauvegardes = path.join(o.dossierApp, 'Sauvegardes');
    const fichier = path.join(sauvegardes, fs.readdirSync(sauvegardes).find(n => n.startsWith('ordalis-auto-')));
    const octets = fs.readFileSync(fichier);
    const ecrireNu = () => {
      const debut = process.hrtime.bigint();
      const cible = path.join(sauvegardes, 'nue.json'), tmp = path.join(sauvegardes, 'nue.tmp');
      const fd = fs.openSync(tmp, 'w', 0o600);
      fs.writeSync(fd, octets);
      fs.fsyncSync(fd);
      fs.closeSync(fd);
      fs.renameSync(tmp, cible);
      return Number(process.hrtime.bigint() - debut) / 1e6;
    };
    // Le meilleur de trois passages de chaque mesure, en alternance (tout, chiffrement, écriture,
    // tout…) : un voisin bruyant pèse ainsi sur chacune.
    const mesures = [() => promesse(o, TOUT), () => promesse(o, CHIFFREMENT, MDP), async () => ecrireNu()];
    const meilleurs = mesures.map(() => Infinity);
    for (let i = 0; i < 3; i++) {
      for (let k = 0; k < mesures.length; k++) meilleurs[k] = Math.min(meilleurs[k], await mesures[k]());
    }
    const [tout, chiffrement, ecriture] = meilleurs;
    const plusLongue = await promesse(o, PLUS_LONGUE);
    const paquet = await promesse(o, 'return window.paquetDuBanc.length;');
    console.log(`copie de ${(octets.length / 1048576).toFixed(1)} Mo (paquet de ${(paquet / 1048576).toFixed(1)} Mo), dans le programme, protégée par mot de passe`);
    console.log(`de bout en bout       ${tout.toFixed(0)} ms`);
    console.log(`chiffrement seul      ${chiffrement.toFixed(0)} ms`);
    console.log(`écriture nue          ${ecriture.toFixed(0)} ms`);
    console.log(`rapport tout / (chiffrement + écriture) = ${(tout / (chiffrement + ecriture)).toFixed(2)} (cible ≤ 1,3)`);
    console.log(`tâche la plus longue de la page pendant la copie : ${plusLongue.toFixed(0)} ms (cible ≤ 100 ms)`);
    console.log('détail, chaque étape seule (durée ; plus long moment sans réponse de la page) :');
    for (const [etape, [duree, bloc]] of Object.entries(await promesse(o, DETAIL))) {
      console.log(`  ${etape.padEnd(44)} ${duree.toFixed(0).padStart(6)} ms ; ${bloc.toFixed(0).padStart(6)} ms`);
    }
  } finally {
    await o.arreter();
    fs.rmSync(o.dossier, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
  await chromium();
  console.log(`charge de la machine (1, 5, 15 min) : ${os.loadavg().map(x => x.toFixed(2)).join(' ')}`);
})().catch(e => { console.error(e); process.exit(1); });
