// Registres de Zezevovovo : références, compteurs, passes de réparation, badges, étiquettes, préavis.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { chargerDiligences } = require('./diligences-charger');

// La clé de comparaison et l'échappement appartiennent au cadre et aux profils : remplacés ici
// seulement tant que leurs fragments ne sont pas là.
function page() {
  const p = chargerDiligences();
  if (typeof p.sjKey !== 'function') {
    p.sjKey = (v) => String(v ?? '').normalize('NFD').replace(/[\u0300-\u036f]/g, '')
      .replace(/[–—-]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase();
  }
  if (typeof p.esc !== 'function') {
    p.esc = (v) => String(v ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
  }
  return p;
}
const p = page();
const base = (o = {}) => ({ soc: [], ctr: [], lit: [], cons: [], ...o });
const refs = (liste) => liste.map((r) => r.ref);

test('références : préfixe et largeur par registre', () => {
  const cas = [['soc', 12, 'SOC-12'], ['soc', 7, 'SOC-7'], ['ctr', 7, 'CTR-0007'], ['ctr', 10000, 'CTR-10000'],
    ['lit', 42, 'LIT-0042'], ['lit', 12345, 'LIT-12345'], ['cons', 1, 'CONS-0001']];
  for (const [reg, n, attendu] of cas) assert.equal(p.sjFormatRef(reg, n), attendu, `${reg} ${n}`);
});

test('numéro porté par une référence', () => {
  const cas = [['LIT-0042', 42], ['LTG-007', 7], ['Dossier 7 bis', 7], ['SOC-12', 12], ['A1-B2', 2],
    ['sans chiffre', null], ['', null], [undefined, null], [17, 17],
    ['LIT-99999999999999999999', null], ['LIT-1000000000', null], ['LIT-999999999', 999999999]];
  for (const [ref, attendu] of cas) assert.equal(p.sjRefNumero(ref), attendu, String(ref));
});

test('référence suivante : prend le compteur puis l\'avance', () => {
  const cnt = { s: 12, c: 10000, l: 1, k: '5' };
  assert.equal(p.sjRefSuivante('soc', cnt), 'SOC-12');
  assert.equal(p.sjRefSuivante('ctr', cnt), 'CTR-10000');
  assert.equal(p.sjRefSuivante('lit', cnt), 'LIT-0001');
  assert.equal(p.sjRefSuivante('cons', cnt), 'CONS-0005');
  assert.deepEqual({ ...cnt }, { s: 13, c: 10001, l: 2, k: 6 });
});

// Une ligne : fiches en entrée, compteurs en entrée, fiches et compteurs attendus, nombre rendu.
const synchro = [
  { nom: 'deux litiges LIT-0042, compteur 43',
    db: base({ lit: [{ ref: 'LIT-0042' }, { ref: 'LIT-0042' }] }), cnt: { s: 1, c: 1, l: 43, k: 1 },
    lit: ['LIT-0042', 'LIT-0043'], cntApres: { l: 44 }, rendu: 1 },
  { nom: 'compteur c 5 sous CTR-0009', db: base({ ctr: [{ ref: 'CTR-0009' }] }), cnt: { s: 1, c: 5, l: 1, k: 1 },
    cntApres: { c: 10 }, rendu: 0 },
  { nom: 'compteur c 50 au-dessus de CTR-0009 : inchangé', db: base({ ctr: [{ ref: 'CTR-0009' }] }),
    cnt: { s: 1, c: 50, l: 1, k: 1 }, cntApres: { c: 50 }, rendu: 0 },
  { nom: 'LTG-007 unique : gardé, compte pour 7', db: base({ lit: [{ ref: 'LTG-007' }] }),
    cnt: { s: 1, c: 1, l: 1, k: 1 }, lit: ['LTG-007'], cntApres: { l: 8 }, rendu: 0 },
  { nom: 'sans référence, vide ou en double : renumérotées dans l\'ordre',
    db: base({ cons: [{ obj: 'a' }, { ref: '' }, { ref: 'CONS-0003' }, { ref: 'CONS-0003' }] }),
    cnt: { s: 1, c: 1, l: 1, k: 1 }, cons: ['CONS-0004', 'CONS-0005', 'CONS-0003', 'CONS-0006'], cntApres: { k: 7 }, rendu: 3 },
  { nom: 'compteurs absents ou illisibles', db: base({ soc: [{ ref: 'SOC-3' }] }), cnt: { c: 'abc', l: null },
    cntApres: { s: 4, c: 1, l: 1, k: 1 }, rendu: 0 },
  { nom: 'compteur écrit en texte', db: base({ ctr: [{ ref: 'CTR-0002' }] }), cnt: { s: 1, c: '50', l: 1, k: 1 },
    cntApres: { c: 50 }, rendu: 0 },
  { nom: 'numéro démesuré ignoré : les références restent uniques',
    db: base({ lit: [{ ref: 'LIT-99999999999999999999' }, { ref: 'LIT-0002' }, {}] }), cnt: { s: 1, c: 1, l: 1e21, k: 1 },
    lit: ['LIT-99999999999999999999', 'LIT-0002', 'LIT-0003'], cntApres: { l: 4 }, rendu: 1 },
  { nom: 'registre manquant et fiches nulles tolérés', db: { soc: [null, { ref: 'SOC-1' }] }, cnt: { s: 1, c: 1, l: 1, k: 1 },
    cntApres: { s: 2, c: 1, l: 1, k: 1 }, rendu: 0 },
];
for (const c of synchro) {
  test(`sjSyncCounters : ${c.nom}`, () => {
    p.DB = c.db; p.CNT = c.cnt;
    assert.equal(p.sjSyncCounters(), c.rendu);
    for (const reg of ['soc', 'ctr', 'lit', 'cons']) if (c[reg]) assert.deepEqual(refs(p.DB[reg]), c[reg], reg);
    for (const [k, v] of Object.entries(c.cntApres)) assert.equal(p.CNT[k], v, `compteur ${k}`);
  });
}

test('après alignement, le contrat suivant prend le numéro du compteur', () => {
  p.DB = base({ ctr: [{ ref: 'CTR-0009' }] }); p.CNT = { s: 1, c: 5, l: 1, k: 1 };
  p.sjSyncCounters();
  assert.equal(p.sjRefSuivante('ctr'), 'CTR-0010');
});

test('sjNormalize : variantes connues ramenées à la forme canonique, le reste laissé', () => {
  const cas = [ // registre, champ, avant, après
    ['lit', 'stat', 'Clôturé – gagné', 'Cloture - gagne'], ['lit', 'stat', 'cloture-gagne', 'Cloture - gagne'],
    ['lit', 'stat', 'GAGNE', 'Cloture - gagne'], ['lit', 'stat', 'perdu', 'Cloture - perdu'],
    ['lit', 'stat', 'Clôturé – perdu', 'Cloture - perdu'], ['lit', 'stat', 'Transactionnel', 'Transactionnel'],
    ['lit', 'niv', 'moyen', 'Modere'], ['lit', 'niv', 'Élevé', 'Eleve'], ['lit', 'niv', 'Modéré', 'Modere'],
    ['lit', 'niv', 'Critique', 'Critique'], ['lit', 'niv', 'Expertise', 'Expertise'],
    ['ctr', 'stat', 'resilie', 'Résilié'], ['ctr', 'stat', 'EXPIRE', 'Expiré'], ['ctr', 'stat', 'En negociation', 'En négociation'],
    ['cons', 'stat', 'cloturee', 'Clôturé'], ['cons', 'stat', 'Repondu', 'Répondu'], ['cons', 'stat', 'En cours', 'En cours'],
    ['soc', 'stat', 'cloture', 'cloture'], // les sociétés n'ont pas de table
  ];
  for (const [reg, champ, avant, apres] of cas) {
    p.DB = base({ [reg]: [{ [champ]: avant }] });
    const n = p.sjNormalize();
    assert.equal(p.DB[reg][0][champ], apres, `${reg}.${champ} ${avant}`);
    assert.equal(n, avant === apres ? 0 : 1, `compte ${avant}`);
  }
  p.DB = base({ lit: [{ stat: 'gagne', niv: 'moyen' }, { stat: 'Actif', niv: 'Faible' }, null], ctr: [{ stat: 'expire' }] });
  assert.equal(p.sjNormalize(), 3);
});

test('sjOuvert : fermé seulement quand le statut commence par « cloture »', () => {
  const cas = [['Cloture - transactionnel', false], ['Cloture - gagne', false], ['Clôturé – perdu', false],
    ['Transactionnel', true], ['Actif', true], ['', true], [undefined, true], ['En appel', true]];
  for (const [stat, ouvert] of cas) assert.equal(p.sjOuvert({ stat }), ouvert, String(stat));
});

test('libellés de niveau', () => {
  const cas = [['Modere', 'Modéré'], ['Eleve', 'Élevé'], ['Critique', 'Critique'], [undefined, ''], [null, '']];
  for (const [v, attendu] of cas) assert.equal(p.sjNivLabel(v), attendu, String(v));
});

test('badges : couleur et libellé par valeur, valeur inconnue en gris, texte échappé', () => {
  const cas = [ // fonction, valeur, classe, libellé affiché
    ['sb', 'En cours', 'b-vert', 'En cours'], ['sb', 'Actif', 'b-bleu', 'Actif'],
    ['sb', 'Cloture - gagne', 'b-vert', 'Clôturé – gagné'], ['sb', 'Cloture - perdu', 'b-rouge', 'Clôturé – perdu'],
    ['sb', 'En liquidation', 'b-ambre', 'En liquidation'], ['sb', 'Dissoute', 'b-gris', 'Dissoute'],
    ['sb', 'En sommeil', 'b-gris', 'En sommeil'],
    ['rb', 'Modere', 'b-bleu', 'Modéré'], ['rb', 'Eleve', 'b-ambre', 'Élevé'], ['rb', 'Critique', 'b-critique', '‼ Critique'],
    ['rb', 'Faible', 'b-vert', 'Faible'], ['rb', 'moyen', 'b-gris', 'moyen'],
    ['pb', 'Normale', 'b-bleu', 'Normale'], ['pb', 'Urgente', 'b-ambre', 'Urgente'], ['pb', 'Critique', 'b-rouge', 'Critique'],
    ['sb', '<i>x</i>', 'b-gris', '&lt;i&gt;x&lt;/i&gt;'],
  ];
  for (const [f, v, classe, libelle] of cas) {
    const m = String(p[f](v));
    assert.match(m, new RegExp(`class="badge ${classe}"`), `${f}(${v})`);
    assert.ok(m.includes(`>${libelle}</span>`), `${f}(${v}) → ${m}`);
  }
  // Les teintes viennent de la feuille : le niveau critique y garde son fond plein.
  const feuille = fs.readFileSync(path.join(__dirname, '..', '..', 'pages', 'diligences.css'), 'utf8');
  assert.match(feuille, /\.badge\.b-critique \{[^}]*background: #B33124/);
});

test('étiquettes affichées, ligne vide', () => {
  assert.equal(p.renderTagBadges([]), '–');
  assert.equal(p.renderTagBadges(undefined), '–');
  const m = String(p.renderTagBadges(['BTP', 'a&b']));
  assert.ok(m.includes('>BTP</span>') && m.includes('>a&amp;b</span>'));
  const r = String(p.emptyRow(7, 'Aucune société trouvée'));
  assert.match(r, /^<tr><td colspan="7" class="cellule-vide">Aucune société trouvée<\/td><\/tr>$/);
});

test('saisie d\'étiquettes : virgules retirées, vide et doublon refusés', () => {
  const liste = ['BTP'];
  const cas = [['  urgent ', true, 'urgent'], ['a,b', true, 'ab'], ['BTP', false], ['', false], [' , ', false], ['urgent', false]];
  for (const [texte, ajoute] of cas) assert.equal(p.sjAjouterTag(liste, texte), ajoute, JSON.stringify(texte));
  assert.deepEqual([...liste], ['BTP', 'urgent', 'ab']);
});

test('dernier jour pour dénoncer', () => {
  const cas = [ // fin, préavis, unité, attendu
    // un quantième absent du mois d'arrivée est ramené à son dernier jour, jamais reporté au suivant
    ['2026-04-30', '2', 'mois', '2026-02-28'], ['2026-05-31', '3', 'mois', '2026-02-28'],
    ['2028-05-31', '3', 'mois', '2028-02-29'], ['2026-12-31', '1', 'mois', '2026-11-30'],
    ['2027-01-31', '2', 'mois', '2026-11-30'], ['2026-06-15', '14', 'mois', '2025-04-15'],
    ['2026-03-10', '15', 'jours', '2026-02-23'],
    ['2026-03-30', '1', 'jours', '2026-03-29'], ['2026-10-26', '1', 'jours', '2026-10-25'],
    ['2026-05-31', '3.5', 'mois', '2026-02-28'], ['2026-03-10', 15, undefined, '2026-02-23'],
    ['2026-04-30', '0', 'mois', null], ['2026-04-30', '', 'mois', null], ['2026-04-30', 'abc', 'jours', null],
    ['', '3', 'mois', null], [undefined, '3', 'mois', null],
  ];
  for (const [fin, preavis, unite, attendu] of cas) {
    assert.equal(p.sjDenonciation({ fin, preavis, preavis_unite: unite }), attendu, `${fin} ${preavis} ${unite}`);
  }
});
