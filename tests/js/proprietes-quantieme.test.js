// Propriétés des portes d'entrée de Dodevozez sur des entrées tirées au hasard : le fichier d'un
// dossier (ou d'un agenda) et le lien partagé (« #z= », « #d= »). Jamais d'exception ; un dossier
// refusé dit pourquoi en français et n'est pas touché ; un dossier accepté se relit sans faute, avec
// des textes du bon type et bornés ; un dossier écrit puis relu (fichier ou lien) revient à l'identique.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');
const { fc, verifier, refusFrancais, textes, json } = require('./proprietes-imports');

const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js',
  'pages/quantieme/outils.js', 'pages/quantieme/etat.js', 'pages/quantieme/lien.js']);
// Les fonctions de la page, publiées sur window ou rangées dans un objet de nom propre à l'outil.
function f(nom) {
  if (typeof C[nom] === 'function') return C[nom];
  for (const k of Object.getOwnPropertyNames(C)) {
    const v = C[k];
    if (v && typeof v === 'object' && typeof v[nom] === 'function') return v[nom].bind(v);
  }
  throw new Error('fonction introuvable : ' + nom);
}
const [etatDe, motifRefus, hydrater, texteFichierDossier, etatsDuTexte, etatDuHash, lienDeEtat, compresser,
  octetsVersBase64, texteVersBase64, copieProcedure] = ['etatDe', 'motifRefus', 'hydrater', 'texteFichierDossier',
  'etatsDuTexte', 'etatDuHash', 'lienDeEtat', 'compresser', 'octetsVersBase64', 'texteVersBase64', 'copieProcedure'].map(f);
// Une valeur de la page : nom global (même déclaré en const), ou propriété de l'objet de l'outil.
function v(nom) {
  const g = vm.runInContext('typeof ' + nom + ' !== "undefined" ? ' + nom + ' : undefined', C);
  if (g !== undefined) return g;
  for (const k of Object.getOwnPropertyNames(C)) if (C[k] && typeof C[k] === 'object' && nom in C[k]) return C[k][nom];
  throw new Error('valeur introuvable : ' + nom);
}
const LIEN_MAX = v('LIEN_MAX');
const SORTIE_MAX = 1024 * 1024;
const PROCEDURES = v('PROCEDURES');
const IDS = PROCEDURES.map((p) => p.id);
const table = f('procedureParId');
const UNITES = ['jours', 'joursOuvres', 'joursOuvrables', 'semaines', 'mois', 'ans', 'heures'];
// Le plus long texte de la table : un dossier relu n'en montre pas de plus long que lui ou que l'entrée.
const TEXTE_TABLE = Math.max(...textes(PROCEDURES).map((t) => t.length));
const BASE = 'https://ordalis.github.io/Ordalis-Web/quantieme.html';

// Un texte saisi : accents, guillemets, balisage hostile, emoji.
const saisie = fc.oneof(fc.string({ maxLength: 30 }), fc.constantFrom('', 'Affaire « Été » — d’appel', '<img src=x onerror=alert(1)>', '😀\u2028'));
const jour = fc.integer({ min: 0, max: 36500 }).map((n) => new Date(2000, 0, 1 + n));

// Un dossier ouvert tel que la page en fait : une procédure de la table, retouchée au hasard.
const dossierTire = fc.record({
  id: fc.constantFrom(...IDS), depart: jour, h: fc.integer({ min: 0, max: 23 }), m: fc.integer({ min: 0, max: 59 }),
  nom: saisie, carnet: saisie, distance: fc.constantFrom(0, 1, 2), alsace: fc.boolean(),
  retouches: fc.array(fc.record({ k: fc.nat(), quoi: fc.constantFrom('fait', 'fixee', 'libelle', 'delai', 'note', 'cachee', 'supprimer', 'monter'),
    texte: saisie, n: fc.integer({ min: 0, max: 90 }), date: jour }), { maxLength: 5 }),
  ajout: fc.option(fc.record({ libelle: saisie, delai: fc.integer({ min: -30, max: 100 }), unite: fc.constantFrom(...UNITES) })),
  pieces: fc.uniqueArray(saisie, { maxLength: 3 }), reponses: fc.dictionary(fc.string({ maxLength: 8 }), fc.string({ maxLength: 8 }), { maxKeys: 2 }),
}).map((t) => {
  const p = copieProcedure(table(t.id));
  const e = p.etapes;
  const cle = (d) => d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
  for (const r of t.retouches) {
    if (!e.length) break;
    const i = r.k % e.length;
    if (r.quoi === 'fait') { e[i].fait = true; e[i].faitLe = cle(r.date); }
    if (r.quoi === 'fixee') e[i].dateFixee = cle(r.date);
    if (r.quoi === 'libelle') e[i].libelle = r.texte;
    if (r.quoi === 'delai') e[i].delai = r.n;
    if (r.quoi === 'note') e[i].note = r.texte;
    if (r.quoi === 'cachee') e[i].visible = false;
    if (r.quoi === 'supprimer') e.splice(i, 1);
    if (r.quoi === 'monter' && i > 0) e.splice(i - 1, 0, e.splice(i, 1)[0]);
  }
  if (t.ajout) {
    e.push({ id: 'perso-' + e.length, libelle: t.ajout.libelle, delai: t.ajout.delai, unite: t.ajout.unite, depuis: '', texte: '',
      nature: 'indicatif', note: '', pieces: [], distance: false, franc: false, reporteOuvrable: true, dateFixee: '', interrompu: '',
      visible: true, exporte: true, fait: false, faitLe: '' });
  }
  const depart = new Date(t.depart);
  depart.setHours(p.avecHeure ? t.h : 9, p.avecHeure ? t.m : 0);
  return { procedure: p, depart, dossier: t.nom, carnet: t.carnet, distance: t.distance, alsace: t.alsace,
    piecesCochees: new Set(t.pieces), reponses: t.reponses };
});
const etatTire = dossierTire.map((d) => json(etatDe(d)));

// Un état reçu : bien formé, ou dont un champ a pris une valeur quelconque.
const CHEMINS = [['v'], ['procedure'], ['depart'], ['heure'], ['dossier'], ['distance'], ['alsace'], ['carnet'], ['etapes'],
  ['supprimees'], ['pieces'], ['ordre'], ['reponses'], ['etapes', '*'], ['etapes', '*', 'd'], ['etapes', '*', 'u'], ['etapes', '*', 'l'],
  ['etapes', '*', 'f'], ['etapes', '*', 'p'], ['etapes', '*', 'n'], ['etapes', 'perso-x', 'n'], ['etapes', 'perso-x', 'n', 'texte'],
  ['etapes', 'perso-x', 'n', 'delai'], ['etapes', '__proto__'], ['reponses', 'q']];
const valeur = fc.oneof(fc.jsonValue({ maxDepth: 2 }), saisie, fc.constantFrom(null, -1, 1e21, '2026-02-30', '24:00', '1e9', 'siecles', [], {}));
const etatRecu = fc.oneof(
  etatTire,
  fc.tuple(etatTire, fc.constantFrom(...CHEMINS), valeur).map(([etat, chemin, v]) => {
    // « * » : la première clé présente à ce niveau (ou « opp »).
    const ch = chemin.slice();
    let o = etat;
    for (let i = 0; i < ch.length - 1; i++) {
      if (!o[ch[i]] || typeof o[ch[i]] !== 'object') o[ch[i]] = {};
      o = o[ch[i]];
      if (ch[i + 1] === '*') ch[i + 1] = Object.keys(o)[0] || 'opp';
    }
    Object.defineProperty(o, ch[ch.length - 1], { value: v, enumerable: true, writable: true, configurable: true });
    return etat;
  }),
  // Une étape ajoutée par un autre outil : le strict nécessaire, la nature parfois inconnue.
  fc.tuple(etatTire, fc.record({ libelle: saisie, delai: fc.integer({ min: 0, max: 30 }), unite: fc.constantFrom(...UNITES),
    nature: fc.oneof(fc.constantFrom('imperatif', 'indicatif'), fc.string({ maxLength: 8 })) }, { requiredKeys: ['libelle', 'delai', 'unite'] }))
    .map(([etat, n]) => { etat.etapes['perso-min'] = { n }; return etat; }),
  fc.anything());
const texteFichier = fc.oneof(
  fc.string(),
  etatRecu.map((e) => JSON.stringify(e) ?? 'undefined'),
  fc.array(etatRecu, { maxLength: 3 }).map((l) => JSON.stringify({ type: 'agenda', dossiers: l.map((e) => e ?? null) })),
  fc.constantFrom('{"type":"agenda","dossiers":{}}', '{"type":"agenda"}', '[]', 'null', '\uFEFF{}'));

// Une date réelle, faite dans le contexte de la page.
const estDate = (d) => Object.prototype.toString.call(d) === '[object Date]' && !isNaN(d);

// Un état lu est refusé (message français, rien de touché) ou relu en un dossier aux textes sains.
function lireEtat(etat, borne) {
  const avant = JSON.stringify(etat);
  const motif = motifRefus(etat);
  assert.equal(typeof motif, 'string');
  if (motif) {
    refusFrancais(new Error(motif));
    assert.equal(hydrater(etat), null);
    assert.equal(JSON.stringify(etat), avant, 'un dossier refusé n’est pas touché');
    return;
  }
  const h = hydrater(etat);
  assert.equal(JSON.stringify(etat), avant, 'relire un dossier ne le touche pas');
  assert.ok(h && estDate(h.depart), 'date de départ');
  assert.ok(typeof h.dossier === 'string' && typeof h.carnet === 'string');
  for (const e of h.procedure.etapes) {
    for (const k of ['id', 'libelle', 'unite', 'depuis', 'note', 'texte']) assert.equal(typeof e[k], 'string', k + ' ' + JSON.stringify(e[k]));
    assert.ok(['imperatif', 'indicatif'].includes(e.nature), 'nature ' + JSON.stringify(e.nature));
    assert.ok(Array.isArray(e.pieces) && e.pieces.every((p) => typeof p === 'string'), 'pièces');
    assert.ok(Number.isFinite(Number(e.delai)), 'délai ' + e.delai);
  }
  for (const x of h.echeances) assert.ok(x.date === null || estDate(x.date), 'échéance ' + x.date);
  for (const t of textes(json({ ...h, pieces: [...h.pieces] }))) assert.ok(t.length <= borne, 'texte de ' + t.length + ' caractères');
}

test('fichier de dossier ou d’agenda : lu, refusé ou relu sans faute', async () => {
  await verifier(fc.property(texteFichier, (texte) => {
    const etats = etatsDuTexte(texte);
    if (etats === null) return;
    assert.ok(Array.isArray(etats));
    const borne = Math.max(texte.length, TEXTE_TABLE);
    for (const etat of etats) lireEtat(etat, borne);
  }));
});

test('lien partagé quelconque : rien, ou un état qui se lit comme un fichier', async () => {
  const base64 = fc.stringMatching(/^[A-Za-z0-9_-]{0,300}$/);
  const hash = fc.oneof(
    fc.string(), base64.map((b) => '#z=' + b), base64.map((b) => '#d=' + b),
    fc.oneof(fc.string(), etatRecu.map((e) => JSON.stringify(e) ?? '')).chain((t) => fc.constantFrom(
      '#d=' + texteVersBase64(t), '#z=' + octetsVersBase64(compresser(t)), '#z=' + octetsVersBase64(compresser(t)).slice(0, -2))),
    fc.constantFrom('#z=////', '#d=', '#z=', '#x=abc', '#d=' + 'A'.repeat(LIEN_MAX)));
  await verifier(fc.property(hash, (h) => {
    const etat = etatDuHash(h);
    if (etat === null) return;
    assert.ok(JSON.stringify(etat).length <= SORTIE_MAX);
    lireEtat(etat, Math.max(SORTIE_MAX, TEXTE_TABLE));
  }));
});

test('un dossier écrit puis relu, par fichier ou par lien, revient à l’identique', async () => {
  await verifier(fc.property(etatTire, (etat) => {
    // Fichier seul, puis dans un agenda.
    const [relu] = etatsDuTexte(texteFichierDossier(etat));
    assert.equal(motifRefus(relu), '');
    assert.deepEqual(json(relu), etat);
    assert.deepEqual(json(etatsDuTexte(JSON.stringify({ type: 'agenda', dossiers: [etat, etat] }))), [etat, etat]);
    // Relu en dossier puis réécrit : le même état.
    const h = hydrater(relu);
    assert.deepEqual(json(etatDe({ ...h, piecesCochees: h.pieces })), etat);
    // Lien : sous la longueur permise, l'état revient ; au-delà, rien n'est lu.
    const lien = lienDeEtat(etat, BASE);
    const lu = etatDuHash(lien.slice(BASE.length));
    if (lien.length - BASE.length <= LIEN_MAX) assert.deepEqual(json(lu), etat);
    else assert.equal(lu, null);
  }));
});
