// La recherche commune : index des magasins (bases chiffrées sautées), liens encodés, classement,
// regroupement par outil, limite de 40.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const ici = v => JSON.parse(JSON.stringify(v));
const { OrdalisFouille, ORDALIS_EXEMPLES } = charger(['pages/exemples.js', 'pages/fouille.js']);

const MAGASIN = {
  'sj-profiles': JSON.stringify([{ id: 'p1', name: 'Cabinet Martin' }, { id: 'p 2', name: 'Protégé' }]),
  'sjp-p1-data': JSON.stringify({
    soc: [{ ref: 'SOC-1', nom: 'Boulangerie Martin', forme: 'SAS' }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail commercial rue Martin', type: 'Bail commercial', stat: 'En cours' }],
    lit: [{ ref: 'LIT-0001', obj: 'Impayés', adv: 'Société Durand', jur: 'TJ Lyon', tags: ['urgent'] },
      { ref: 'LIT&0002', obj: 'Licenciement Martin', adv: 'X' }],
    cons: [{ ref: 'CONS-0001', obj: 'Clause de non-concurrence', dem: 'DRH' }],
  }),
  'sjp-p 2-data': JSON.stringify({ enc: 1, iv: 'a', ct: 'b', lit: [{ ref: 'LIT-9', obj: 'Secret Martin' }] }),
  quantieme_agenda: JSON.stringify({ v: 1, dossiers: [{ procedure: 'appel-civ', dossier: 'Affaire Martin', depart: '2026-05-04', carnet: 'voir avocat' }, { dossier: '  ' }] }),
};
const lire = k => (k in MAGASIN ? MAGASIN[k] : null);
const PROCEDURES = [{ id: 'appel-civ', nom: 'Appel d’un jugement civil', juridiction: 'Cour d’appel', matiere: 'Voies de recours' }];
const index = OrdalisFouille.construire(lire, { exemples: ORDALIS_EXEMPLES, procedures: PROCEDURES });

test('la requête vide ne donne rien', () => {
  assert.deepEqual(ici(OrdalisFouille.rechercher(index, '')), []);
  assert.deepEqual(ici(OrdalisFouille.rechercher(index, '   ')), []);
});

test('une base chiffrée n’est jamais lue', () => {
  assert.deepEqual(ici(OrdalisFouille.rechercher(index, 'secret')), []);
});

test('les résultats sont regroupés par outil, les meilleurs d’abord', () => {
  const r = ici(OrdalisFouille.rechercher(index, 'martin'));
  const outils = r.map(e => e.outil);
  assert.deepEqual([...new Set(outils)], ['Zezevovovo', 'Dodevozez'], 'groupes contigus');
  assert.equal(new Set(outils).size, outils.filter((o, i) => o !== outils[i - 1]).length);
  assert.deepEqual(r.filter(e => e.outil === 'Zezevovovo').map(e => e.titre).sort(),
    ['Bail commercial rue Martin', 'Boulangerie Martin', 'Licenciement Martin'].sort());
  for (const e of r) for (const k of ['outil', 'titre', 'detail', 'lien']) assert.equal(typeof e[k], 'string');
});

test('liens construits et encodés, jamais repris du stockage', () => {
  const r = ici(OrdalisFouille.rechercher(index, 'licenciement'));
  assert.equal(r[0].lien, 'diligences.html#pf=p1&lit=LIT%260002');
  assert.equal(ici(OrdalisFouille.rechercher(index, 'boulangerie'))[0].lien, 'diligences.html#pf=p1&soc=SOC-1');
  assert.equal(ici(OrdalisFouille.rechercher(index, 'appel jugement'))[0].lien, 'quantieme.html?q=Appel%20d%E2%80%99un%20jugement%20civil');
  const piege = OrdalisFouille.construire(() => null, { exemples: [{ outil: 'X', titre: 'Piège', lien: 'javascript:alert(1)' }, { outil: 'X', titre: 'Piège bis', lien: 'https://ailleurs.example/' }] });
  assert.deepEqual(ici(OrdalisFouille.rechercher(piege, 'piege')), []);
});

test('tous les mots, accents et casse ignorés ; notes et étiquettes cherchées', () => {
  assert.deepEqual(ici(OrdalisFouille.rechercher(index, 'IMPAYES lyon')).map(e => e.titre), ['Impayés']);
  assert.deepEqual(ici(OrdalisFouille.rechercher(index, 'urgent')).map(e => e.titre), ['Impayés']);
  assert.deepEqual(ici(OrdalisFouille.rechercher(index, 'avocat')).map(e => e.titre), ['Affaire Martin']);
  assert.deepEqual(ici(OrdalisFouille.rechercher(index, 'dossier sans nom')).map(e => e.titre), ['Dossier sans nom']);
});

test('un titre qui commence par la requête passe devant', () => {
  const r = ici(OrdalisFouille.rechercher(index, 'bail'));
  assert.equal(r[0].titre, 'Bail commercial rue Martin');
});

test('au plus 40 entrées', () => {
  const beaucoup = { 'sj-profiles': '[{"id":"p"}]', 'sjp-p-data': JSON.stringify({ lit: Array.from({ length: 60 }, (_, i) => ({ ref: 'L' + i, obj: 'Dossier ' + i })) }) };
  const idx = OrdalisFouille.construire(k => beaucoup[k] ?? null, {});
  assert.equal(ici(OrdalisFouille.rechercher(idx, 'dossier')).length, 40);
});

test('des valeurs illisibles ne cassent pas l’index', () => {
  const casse = { 'sj-profiles': '{oups', quantieme_agenda: '"texte"' };
  assert.deepEqual(ici(OrdalisFouille.construire(k => casse[k] ?? null, {})), []);
});
