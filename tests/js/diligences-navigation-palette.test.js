// Zezevovovo : les éléments de la palette de commandes (pages, dossiers, autres outils, recherche
// commune, quatre entrées ajoutées et la limite de douze).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');
const { attendreQue } = require('./charger');

// Les tableaux du contexte de la page n'ont pas le prototype de ceux de l'essai ; un fragment de
// l'étiquette html`…` se compare par son texte.
const plat = (x) => JSON.parse(JSON.stringify(x, (k, v) => (v && v.constructor && v.constructor.name === 'Fragment' ? String(v) : v)));

const ESC = (v) => String(v ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');

const litiges = Array.from({ length: 12 }, (_, i) => ({
  ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: 'Impayé n° ' + (i + 1), adv: 'SARL Adverse', stat: 'Actif',
}));

function palette(db, globals = {}) {
  const ctx = chargerDiligences({ globals });
  const appels = [];
  ctx.esc = ESC;  // service du cadre, remplacé ici pour l'essai
  ctx.DB = db || { soc: [], ctr: [], lit: [], cons: [] };
  ctx.goPage = (p) => appels.push(['goPage', p]);
  ctx.openTimeline = (i) => appels.push(['openTimeline', i]);
  ctx.editCtr = (i) => appels.push(['editCtr', i]);
  ctx.location = { href: 'http://localhost/diligences.html', protocol: 'http:', host: 'localhost' };
  return { ctx, appels, titres: (q) => plat(ctx.buildCmdItems(q).map((it) => it.title)) };
}

test('requête vide : exactement les douze entrées attendues', () => {
  const { titres } = palette({ soc: [{ nom: 'Acme' }], ctr: [{ ref: 'CTR-0001', titre: 'Bail' }], lit: litiges, cons: [] });
  assert.deepEqual(titres(''), ['Tableau de bord', 'Sociétés', 'Contrats', 'Litiges', 'Calendrier', 'Apparence',
    'Prescription', 'Prévisionnel', 'Relations (Graphe)', 'Statistiques', 'Pipeline des litiges', 'Vue 360°']);
});

test('requête « lit » : trois pages puis les litiges, dix lignes ensemble', () => {
  const { titres } = palette({ soc: [], ctr: [], lit: litiges, cons: [] });
  const t = titres('lit');
  assert.deepEqual(t.slice(0, 3), ['Litiges', 'Pipeline des litiges', 'Graphe des relations']);
  assert.deepEqual(t.slice(3), litiges.slice(0, 7).map((l) => l.ref + ' — ' + l.obj));
});

test('dossiers : champs cherchés, lignes, casse, données échappées', () => {
  const db = {
    soc: [{ nom: 'Dupont <b>SA</b>', forme: 'SA', pays: 'France' }, { nom: 'Autre' }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail Dupont', type: 'Bail', stat: 'En cours' }, { ref: 'CTR-0002', titre: 'Vente' }],
    lit: [{ ref: 'LIT-0001', obj: 'x', adv: 'DUPONT "&" fils', stat: 'Actif' }],
    cons: [],
  };
  const { ctx } = palette(db);
  const items = ctx.buildCmdItems('dupont');
  assert.deepEqual(plat(items.map((it) => [it.title, it.sub, it.bg])), [
    ['LIT-0001 — x', 'DUPONT &quot;&amp;&quot; fils | Actif', 'rgba(252,129,129,.1)'],
    ['CTR-0001 — Bail Dupont', 'Bail | En cours', 'rgba(99,179,237,.1)'],
    ['Dupont &lt;b&gt;SA&lt;/b&gt;', 'SA | France', 'rgba(72,187,120,.1)'],
  ]);
  // Un champ absent se lit vide ; la recherche ne plie pas les accents.
  assert.deepEqual(plat(ctx.buildCmdItems('ctr-0002').map((it) => it.sub)), [' | ']);
  assert.deepEqual(plat(ctx.buildCmdItems('echeances').map((it) => it.title)), []);
  assert.deepEqual(plat(ctx.buildCmdItems('ÉCHÉANCES').map((it) => it.title)), ['Calendrier', 'Prévisionnel']);
});

test('autres outils et recherche commune', () => {
  const trouves = [
    { outil: 'Zezevovovo', titre: 'LIT-0001', detail: '', lien: 'diligences.html#lit=LIT-0001' },
    ...Array.from({ length: 8 }, (_, i) => ({ outil: 'Fiches d’arrêt', titre: 'Arrêt <' + i + '>', detail: i ? 'Cass. civ.' : '', lien: 'fiches-arret.html#fiche-' + i })),
  ];
  let indexe = 0;
  const requetes = [];
  const { ctx, appels } = palette(null, {
    OrdalisFouille: { indexer: () => { indexe++; }, chercher: (q) => { requetes.push(q); return trouves; } },
  });
  const items = ctx.buildCmdItems('Codes');
  assert.equal(indexe, 1);
  assert.deepEqual(requetes, ['Codes']);
  assert.deepEqual(plat(items.map((it) => [it.title, it.sub])), [
    ['Codes &amp; articles', 'Autre outil d’Ordalis · Vos articles'],
    ['Arrêt &lt;0&gt;', 'Fiches d’arrêt'],
    ...[1, 2, 3, 4, 5].map((i) => ['Arrêt &lt;' + i + '&gt;', 'Fiches d’arrêt · Cass. civ.']),
  ]);
  items[1].action();
  assert.equal(ctx.location.href, 'http://localhost/fiches-arret.html#fiche-0');
  // Une adresse de l'index qui sortirait de l'application n'est jamais suivie.
  for (const lien of ['javascript:window.__x=1', 'https://ailleurs.example/x', '//ailleurs.example/']) {
    trouves.splice(1, 8, { outil: 'Codes & articles', titre: 'piège', lien });
    ctx.location.href = 'http://localhost/diligences.html';
    ctx.buildCmdItems('piège')[0].action();
    assert.equal(ctx.location.href, 'http://localhost/diligences.html', lien);
  }
  // Sans requête, l'index n'est pas reconstruit ; sans recherche commune, seuls ses résultats manquent.
  ctx.buildCmdItems('');
  assert.equal(indexe, 4);
  ctx.OrdalisFouille = undefined;
  assert.deepEqual(plat(ctx.buildCmdItems('dodevozez').map((it) => it.title)), ['Dodevozez']);
  assert.deepEqual(appels, []);
});

test('actions : page, litige 120 ms plus tard, contrat, ajouts placés en sens inverse', async () => {
  const { ctx, appels } = palette({ soc: [], ctr: [{ ref: 'CTR-0001', titre: 'Bail' }], lit: litiges, cons: [] });
  ctx.buildCmdItems('pipeline')[0].action();
  ctx.buildCmdItems('LIT-0004')[0].action();
  ctx.buildCmdItems('bail')[0].action();
  assert.deepEqual(appels, [['goPage', 'kanban'], ['goPage', 'litiges'], ['goPage', 'contrats'], ['editCtr', 0]]);
  await attendreQue(() => appels.length > 4, 'le litige ouvert');
  assert.deepEqual(appels.slice(4), [['openTimeline', 3]]);
  // « é » : pages dont le titre ou le détail le contient, puis les ajouts qui le contiennent, à partir
  // de la sixième place, le dernier ajouté en premier.
  assert.deepEqual(palette().titres('é'), ['Tableau de bord', 'Sociétés', 'Calendrier', 'Données',
    'Graphe des relations', 'Prescription', 'Prévisionnel', 'Relations (Graphe)']);
  // Liste plus courte que cinq : l'ajout va au bout.
  assert.deepEqual(plat(palette().ctx.buildCmdItems('thème').map((it) => it.sub)), ['Thème, couleurs, tableau de bord', 'Thème &amp; couleurs']);
  const prescription = ctx.buildCmdItems('prescription');
  assert.deepEqual(plat(prescription.map((it) => [it.title, it.icon])), [['Prescription', '⏱️']]);
});
