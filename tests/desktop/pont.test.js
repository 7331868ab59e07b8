// Le pont de commandes dans le vrai programme : window.ordalisNatif, les erreurs du pont, les
// téléchargements vers le dialogue d'enregistrement (réponse des essais), les liens https vers un
// faux xdg-open, et le refus d'un cadre d'une autre origine.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { demarrer } = require('./pilote.js');

// Un faux xdg-open, premier sur le PATH : chaque lancement ajoute ses arguments au journal, un par
// ligne, puis une ligne « -- ».
function fauxXdgOpen(dossier) {
  const bin = path.join(dossier, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  const journal = path.join(dossier, 'xdg-open.log');
  fs.writeFileSync(path.join(bin, 'xdg-open'),
    `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a" >> '${journal}'; done\necho -- >> '${journal}'\n`, { mode: 0o755 });
  return { PATH: `${bin}:${process.env.PATH}`, journal };
}
const lignes = f => (fs.existsSync(f) ? fs.readFileSync(f, 'utf8').split('\n').filter(Boolean) : []);

async function lancer(env = {}) {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-pont-'));
  const xdg = fauxXdgOpen(dossier);
  const sorties = path.join(dossier, 'enregistres');
  fs.mkdirSync(sorties);
  const o = await demarrer({ dossier, env: { PATH: xdg.PATH, ORDALIS_ESSAI_ENREGISTRER: sorties, ...env } });
  return { o, journal: xdg.journal, sorties };
}

// Appelle invoke dans la page et rend { ok } ou { erreur, type }.
const APPELER = `const [commande, args, fin] = arguments;
  window.ordalisNatif.invoke(commande, args).then(ok => fin({ ok }), e => fin({ erreur: e, type: typeof e }));`;

test('erreurs du pont et commandes du shell, depuis la page', async () => {
  const { o } = await lancer();
  try {
    const cas = [
      ['maj_active', undefined, { ok: true }],
      ['codes_essai_rapport', { texte: 'a' }, { ok: null }],
      ['codes_essai_rapport', { texte: 'a', fin: true }, { ok: null }],
      ['codes_essai_rapport', { texte: 'a', fin: 3 }, { erreur: 'commande « codes_essai_rapport » : argument « fin » invalide (booléen ou null attendu)', type: 'string' }],
      ['codes_essai_rapport', {}, { erreur: 'commande « codes_essai_rapport » : argument « texte » manquant', type: 'string' }],
      ['Imprimer', undefined, { erreur: 'commande inconnue : « Imprimer »', type: 'string' }],
      ['ouvrir_lien', {}, { erreur: 'commande « ouvrir_lien » : argument « url » manquant', type: 'string' }],
      ['ouvrir_lien', { url: 'http://x.fr' }, { erreur: 'seuls les liens https sont ouverts', type: 'string' }],
      ['enregistrer', { octets: [1] }, { erreur: 'contenu à enregistrer manquant', type: 'string' }],
    ];
    for (const [commande, args, attendu] of cas) {
      assert.deepEqual(await o.executerAsync(APPELER, commande, args ?? null), attendu, `${commande} ${JSON.stringify(args)}`);
    }
    // Des octets là où des arguments nommés sont attendus.
    const brut = await o.executerAsync(`const fin = arguments[0];
      window.ordalisNatif.invoke('ouvrir_lien', new Uint8Array([104])).then(ok => fin({ ok }), e => fin({ erreur: e }));`);
    assert.deepEqual(brut, { erreur: 'commande « ouvrir_lien » : valeur attendue pour la clé « url » (corps brut reçu)' });
  } finally {
    await o.arreter();
  }
});

// Chaque commande borne son corps juste au-dessus du plus gros qu'elle reçoit vraiment : un code de
// plus de 64 Mio n'est ni lu en entier ni analysé, un morceau de copie de plus de 4 Mio non plus ;
// la page reçoit une erreur claire et le programme continue.
test('corps trop gros pour sa commande : refusé sans être lu en entier ni exécuté', async () => {
  const { o } = await lancer();
  try {
    const envoyer = `const [commande, taille, entetes, fin] = arguments;
      window.ordalisNatif.invoke(commande, new Uint8Array(taille).fill(123), { headers: entetes })
        .then(ok => fin({ ok }), e => fin({ erreur: String(e) }));`;
    const cas = [
      ['codes_indexer', (64 << 20) + (65 << 10), {}, 'commande « codes_indexer » : corps de la requête trop volumineux (plus de 64 Mio)'],
      ['copie_ecrire', (4 << 20) + (65 << 10), { 'x-nom': 'ordalis-auto-2025-03-14.json' }, 'commande « copie_ecrire » : corps de la requête trop volumineux (plus de 4 Mio)'],
      ['secret_ecrire', 65 << 10, {}, 'commande « secret_ecrire » : corps de la requête trop volumineux (plus de 64 Kio)'],
    ];
    for (const [commande, taille, entetes, attendu] of cas) {
      assert.deepEqual(await o.executerAsync(envoyer, commande, taille, entetes), { erreur: attendu }, commande);
    }
    const sauvegardes = path.join(o.dossier, 'data', 'com.ordalis.ordalis', 'Sauvegardes');
    assert.deepEqual(fs.existsSync(sauvegardes) ? fs.readdirSync(sauvegardes) : [], []);
    // Juste sous la borne, le code est lu et analysé : l'erreur est celle du contenu.
    const lu = await o.executerAsync(envoyer, 'codes_indexer', 1 << 20, {});
    assert.ok(lu.erreur && !/trop volumineux/.test(lu.erreur), JSON.stringify(lu));
    assert.equal(await o.executerAsync("window.ordalisNatif.invoke('maj_active').then(arguments[0])"), true);
  } finally {
    await o.arreter();
  }
});

test('téléchargements blob: (5 Mo) et data: : octets identiques, nom proposé, ordalisSortie vrai', async () => {
  const { o, sorties } = await lancer();
  try {
    // 5 Mo pseudo-aléatoires, et leur empreinte calculée dans la page.
    const empreinte = await o.executerAsync(`const fin = arguments[0];
      const octets = new Uint8Array(5 * 1024 * 1024);
      let x = 12345;
      for (let i = 0; i < octets.length; i++) { x = (x * 1103515245 + 12345) >>> 0; octets[i] = x >>> 24; }
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([octets]));
      a.setAttribute('download', 'Décision 2024.bin');
      a.id = 'telecharger';
      a.textContent = 'télécharger';
      document.body.appendChild(a);
      crypto.subtle.digest('SHA-256', octets).then(h => fin(Array.from(new Uint8Array(h), b => b.toString(16).padStart(2, '0')).join('')));`);
    await o.cliquer('#telecharger');  // un vrai clic : l'écouteur du script le prend
    assert.equal(await o.executerAsync('window.ordalisSortie.then(arguments[0])'), true);
    const enregistre = fs.readFileSync(path.join(sorties, 'Décision 2024.bin'));
    assert.equal(enregistre.length, 5 * 1024 * 1024);
    assert.equal(crypto.createHash('sha256').update(enregistre).digest('hex'), empreinte);

    // data: en base64 et en pourcent, par a.click() sur un lien jamais inséré ; un nom à
    // barres obliques reste dans le dossier choisi.
    const cas = [
      ['data:application/octet-stream;base64,AAEC/w==', 'a.bin', [0, 1, 2, 255]],
      ['data:text/plain;charset=utf-8,caf%C3%A9%0A', '../../evasion.txt', [...Buffer.from('café\n')]],
      ['data:,', '', []],
    ];
    for (const [href, nom, octets] of cas) {
      const sortie = await o.executerAsync(`const [href, nom, fin] = arguments;
        const a = document.createElement('a');
        a.href = href;
        a.setAttribute('download', nom);
        a.click();
        window.ordalisSortie.then(fin);`, href, nom);
      assert.equal(sortie, true, href);
      const attendu = { 'a.bin': 'a.bin', '../../evasion.txt': 'evasion.txt', '': 'document' }[nom];
      assert.deepEqual([...fs.readFileSync(path.join(sorties, attendu))], octets, href);
    }
    assert.deepEqual(fs.readdirSync(sorties).sort(), ['Décision 2024.bin', 'a.bin', 'document', 'evasion.txt']);
  } finally {
    await o.arreter();
  }
});

test('dialogue annulé : ordalisSortie faux, rien d’écrit', async () => {
  const { o, sorties } = await lancer({ ORDALIS_ESSAI_ENREGISTRER: 'annuler' });
  try {
    const sortie = await o.executerAsync(`const fin = arguments[0];
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['abc']));
      a.download = 'x.txt';
      a.click();
      window.ordalisSortie.then(fin);`);
    assert.equal(sortie, false);
    assert.deepEqual(fs.readdirSync(sorties), []);
  } finally {
    await o.arreter();
  }
});

test('liens https et window.open vont au faux xdg-open ; un lien http: n’ouvre rien', async () => {
  const { o, journal } = await lancer();
  try {
    await o.executer(`for (const [id, href] of [['https', 'https://exemple.fr/a b?x=1'], ['http', 'http://exemple.fr/']]) {
        const a = document.createElement('a');
        a.id = id; a.href = href; a.textContent = id;
        document.body.appendChild(a);
      }`);
    await o.cliquer('#https');
    await o.attendre(() => lignes(journal).length >= 2, 10000);
    const ouvert = await o.executer("return window.open('https://exemple.fr/fenetre')");
    assert.equal(ouvert, null);
    await o.attendre(() => lignes(journal).length >= 4, 10000);
    assert.deepEqual(lignes(journal), ['https://exemple.fr/a%20b?x=1', '--', 'https://exemple.fr/fenetre', '--']);

    // Repère : un lien https cliqué après le lien http ; quand il est confié, l'autre l'aurait été.
    await o.cliquer('#http');
    await o.cliquer('#https');
    await o.attendre(() => lignes(journal).length >= 6, 10000);
    assert.equal(await o.adresse(), 'ordalis://localhost/Hub.html');
    assert.deepEqual(lignes(journal).slice(4), ['https://exemple.fr/a%20b?x=1', '--'], 'un lien http: n’ouvre rien');
  } finally {
    await o.arreter();
  }
});

test('un cadre d’une autre origine qui appelle invoke est refusé, et rien ne s’exécute', async () => {
  const { o, journal } = await lancer();
  try {
    // Un cadre isolé (sandbox sans allow-same-origin) a une origine opaque : il reçoit le pont
    // comme tout cadre, mais le shell refuse ses appels.
    const reponse = await o.executerAsync(`const fin = arguments[0];
      window.addEventListener('message', e => fin(e.data));
      const f = document.createElement('iframe');
      f.sandbox = 'allow-scripts';
      f.srcdoc = '<script>' +
        'const p = window.ordalisNatif ? ordalisNatif.invoke("ouvrir_lien", { url: "https://exemple.fr/cadre" }) : Promise.reject("sans pont");' +
        'p.then(v => parent.postMessage({ ok: v }, "*"), e => parent.postMessage({ erreur: String(e) }, "*"));' +
        '<\\/script>';
      document.body.appendChild(f);`);
    assert.ok("erreur" in reponse, JSON.stringify(reponse));
    assert.notEqual(reponse.erreur, 'sans pont', 'le pont est injecté dans le cadre');
    // Repère : le même appel fait par la page elle-même, confié après celui du cadre.
    await o.executer(`ordalisNatif.invoke('ouvrir_lien', { url: 'https://exemple.fr/page' }); return true;`);
    await o.attendre(() => lignes(journal).length >= 2, 10000);
    assert.deepEqual(lignes(journal), ['https://exemple.fr/page', '--']);
  } finally {
    await o.arreter();
  }
});

test('le vrai dialogue d’enregistrement laisse la boucle libre ; Échap annule', async () => {
  const { execFileSync } = require('child_process');
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-pont-'));
  const o = await demarrer({ dossier });  // sans réponse des essais : le dialogue GTK s'ouvre
  const fenetres = () => {
    try { return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(o.pid), '--name', '.']).toString().trim().split('\n'); }
    catch { return []; }
  };
  try {
    const avant = fenetres();
    await o.executer(`const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['abc']));
      a.download = 'réel.txt';
      a.click();`);
    const dialogue = await o.attendre(() => fenetres().find(id => !avant.includes(id)), 15000);
    // La tâche attend l'utilisateur sur un fil de travail : une commande rapide répond quand même.
    assert.equal(await o.executerAsync("window.ordalisNatif.invoke('maj_active').then(arguments[0])"), true);
    execFileSync('xdotool', ['windowfocus', '--sync', dialogue]);
    execFileSync('xdotool', ['key', '--clearmodifiers', 'Escape']);
    assert.equal(await o.executerAsync('window.ordalisSortie.then(arguments[0])'), false);
  } finally {
    await o.arreter();
  }
});
