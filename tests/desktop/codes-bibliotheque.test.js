// La bibliothèque des codes dans le programme de bureau : un profil neuf indexe une fois les codes
// fournis (la ligne d'état compte puis s'efface), puis les recherches passent par l'index du programme,
// y compris celle limitée à un seul code ; au lancement suivant, rien n'est réindexé. Un index
// illisible est repris vide et réindexé, et la ligne d'état le dit.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { demarrer } = require('./pilote.js');

// Les textes de la ligne d'état, et si la page a jamais cherché elle-même (sa ligne d'attente
// #biblioAvance) : posés avant le montage de l'onglet. Le pont est figé, on l'observe par ses effets.
const OBSERVER = `
  window.etats = [];
  window.cheminPage = false;
  const ligne = document.getElementById('biblioIndex');
  new MutationObserver(() => window.etats.push(ligne.hidden ? '' : ligne.textContent))
    .observe(ligne, { childList: true, characterData: true, subtree: true, attributes: true });
  new MutationObserver(() => { if (document.getElementById('biblioAvance')) window.cheminPage = true; })
    .observe(document.getElementById('biblioContenu'), { childList: true, subtree: true });
  return !!(window.ordalisNatif && window.ordalisNatif.invoke);`;
const CHERCHER_INDEX = 'window.ordalisNatif.invoke("codes_chercher", arguments[0]).then(arguments[1], e => arguments[1]("erreur " + e))';

const resultats = o => o.executer(`const h = document.querySelector('#biblioContenu > .b-tete h2');
  return h && /résultat/.test(h.textContent) ? [h.textContent, document.querySelectorAll('#biblioContenu .b-res').length] : null;`);

async function chercher(o, q) {
  await o.executer('const f = document.getElementById("biblioQ"); f.value = arguments[0]; f.dispatchEvent(new Event("input"));', q);
  await o.attendre(() => o.executer('return (document.querySelector("#biblioContenu > .b-tete p")?.textContent || "").includes(arguments[0])', q), 20000);
  return resultats(o);
}

test('profil neuf : indexation une seule fois, puis recherches par l’index', async () => {
  let o = await demarrer();
  try {
    await o.naviguer('ordalis://localhost/codes.html');
    await o.attendre(() => o.executer('return !!window.OrdalisBibliotheque && !!window.CodesArticles'), 10000);
    assert.equal(await o.executer(OBSERVER), true);
    await o.cliquer('#ongCodes');
    await o.attendre(() => o.executer('return window.etats.length > 0 && document.getElementById("biblioIndex").hidden'), 120000);
    const etats = (await o.executer('return window.etats')).filter((t, i, l) => t !== l[i - 1]);
    assert.deepEqual(etats, ['Préparation de la recherche : 1 code sur 3…', 'Préparation de la recherche : 2 codes sur 3…',
      'Préparation de la recherche : 3 codes sur 3…', '']);
    const etat = await o.executerAsync('window.ordalisNatif.invoke("codes_index_etat").then(arguments[0])');
    assert.deepEqual(Object.keys(etat).sort(), ['code-de-la-securite-sociale', 'code-des-relations-entre-le-public-et-l-administration', 'code-du-travail']);

    // Numéro puis mots, entre les codes : l'index répond sans charger aucun code dans la page.
    assert.deepEqual(await chercher(o, 'L1235-3'), ['1 résultat', 1]);
    assert.equal(await o.executer('return document.querySelector("#biblioContenu .b-res b").textContent'), 'Art. L1235-3 C. trav.');
    const mots = await chercher(o, 'licenciement');
    assert.equal(mots[0], '60 premiers résultats');
    assert.ok(await o.executer('return document.querySelectorAll("#biblioContenu .b-extrait mark").length') > 0);
    assert.equal(await o.executer('return window.cheminPage'), false, 'la page n’a chargé aucun code pour chercher');
    const direct = await o.executerAsync(CHERCHER_INDEX, { q: 'licenciement', numero: null, slugs: [], limite: 60 });
    assert.equal(direct.length, 240);

    // Un seul code, sur des données réelles : l'index ne répond pas vide (le filtre passe avant le rang).
    await o.executer('document.querySelector(\'.b-code[data-code="code-des-relations-entre-le-public-et-l-administration"]\').click()');
    await o.attendre(() => o.executer('return !!document.getElementById("biblioDansQ")'), 20000);
    await o.executer('const f = document.getElementById("biblioDansQ"); f.value = "salarié"; f.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));');
    await o.attendre(() => o.executer('return !document.getElementById("biblioDansEtat").hidden'), 20000);
    const etatDans = await o.executer('return document.getElementById("biblioDansEtat").textContent');
    assert.match(etatDans, /^\d+ articles? pour « salarié » dans ce code\.$/);
    // La même recherche posée à l'index : les articles du seul CRPA, et autant que la page en montre.
    const seul = await o.executerAsync(CHERCHER_INDEX,
      { q: 'salarié', numero: null, slugs: ['code-des-relations-entre-le-public-et-l-administration'], limite: 60 });
    assert.ok(seul.length > 0 && seul.every(r => r.slug === 'code-des-relations-entre-le-public-et-l-administration'));
    assert.equal(await o.executer('return document.querySelectorAll("#biblioDansRes .b-res").length'), seul.length);

    // Au lancement suivant, les versions indexées suffisent : rien n'est envoyé.
    o = await o.redemarrer();
    await o.naviguer('ordalis://localhost/codes.html');
    await o.attendre(() => o.executer('return !!window.OrdalisBibliotheque'), 10000);
    await o.executer(OBSERVER);
    await o.cliquer('#ongCodes');
    await o.attendre(() => o.executer("return window.OrdalisBibliotheque._outils.index.fini === true"), 20000);
    assert.deepEqual(await chercher(o, 'L1235-3'), ['1 résultat', 1]);
    assert.equal(await o.executer('return window.cheminPage'), false);
    assert.deepEqual(await o.executer('return window.etats.filter(Boolean)'), []);
  } finally {
    await o.arreter();
  }
});

// Une base SQLite minimale écrite octet par octet (Node n'a pas d'accès à SQLite) : format 4, pages de
// 4 096 octets, une seule table `art` d'une autre forme (une colonne), vide. Le programme ne peut rien
// en tirer.
function baseAutreForme() {
  const P = 4096;
  const b = Buffer.alloc(2 * P);
  b.write('SQLite format 3\0', 0, 'latin1');
  b.writeUInt16BE(P, 16);
  b.set([1, 1, 0, 64, 32, 32], 18);  // formats d'écriture et de lecture, réserve, parts de charge utile
  b.writeUInt32BE(1, 24);            // compteur de changements
  b.writeUInt32BE(2, 28);            // nombre de pages
  b.writeUInt32BE(1, 40);            // témoin du schéma
  b.writeUInt32BE(4, 44);            // format du schéma
  b.writeUInt32BE(1, 56);            // UTF-8
  b.writeUInt32BE(1, 92);
  b.writeUInt32BE(3040001, 96);
  // La ligne de sqlite_master : type, nom, table, page racine (2), instruction.
  const valeurs = ['table', 'art', 'art', 2, 'CREATE TABLE art (texte)'];
  const types = valeurs.map(v => (typeof v === 'number' ? 1 : 13 + 2 * Buffer.byteLength(v)));
  const corps = Buffer.concat(valeurs.map(v => (typeof v === 'number' ? Buffer.from([v]) : Buffer.from(v))));
  const charge = Buffer.concat([Buffer.from([types.length + 1, ...types]), corps]);
  const cellule = Buffer.concat([Buffer.from([charge.length, 1]), charge]);
  const debut = P - cellule.length;
  cellule.copy(b, debut);
  b.set([0x0D, 0, 0, 0, 1, debut >> 8, debut & 0xFF, 0], 100);  // feuille de table, une cellule
  b.writeUInt16BE(debut, 108);
  b.set([0x0D, 0, 0, 0, 0, 0x10, 0, 0], P);                        // la table `art`, vide
  return b;
}

test('index illisible : repris vide, réindexé, et la ligne d’état le dit', async () => {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-bureau-'));
  const app = path.join(dossier, 'data', 'com.ordalis.ordalis');
  fs.mkdirSync(app, { recursive: true });
  fs.writeFileSync(path.join(app, 'codes.sqlite'), baseAutreForme());
  const o = await demarrer({ dossier });
  try {
    await o.naviguer('ordalis://localhost/codes.html');
    await o.attendre(() => o.executer('return !!window.OrdalisBibliotheque && !!window.CodesArticles'), 10000);
    assert.equal(await o.executer(OBSERVER), true);
    await o.cliquer('#ongCodes');
    await o.attendre(() => o.executer("return window.OrdalisBibliotheque._outils.index.fini === true"), 120000);
    const etats = (await o.executer('return window.etats')).filter((t, i, l) => t !== l[i - 1]);
    assert.deepEqual(etats, ['Index de recherche illisible, reconstruction : 1 code sur 3…',
      'Index de recherche illisible, reconstruction : 2 codes sur 3…',
      'Index de recherche illisible, reconstruction : 3 codes sur 3…',
      'Index de recherche reconstruit : l\'ancien fichier était illisible.']);
    assert.equal(await o.executer('return document.getElementById("biblioIndex").hidden'), false);
    const etat = await o.executerAsync('window.ordalisNatif.invoke("codes_index_etat").then(arguments[0])');
    assert.equal(Object.keys(etat).length, 3);
    assert.deepEqual(await chercher(o, 'L1235-3'), ['1 résultat', 1]);
    assert.equal(await o.executer('return window.cheminPage'), false);
  } finally {
    await o.arreter();
  }
});
