// What the register lists share: the row popovers' rows, the detail window, the copied sheets, the
// advanced dispute criteria, column widths and pins.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerEchanges, dansJours } = require('./diligences-echanges-commun');
const { egal } = require('./diligences-charger');

const valeurs = (rows) => Object.fromEntries(rows.map((r) => [r.l, [r.v, r.c || '']]));

test('fenêtre d’une ligne de contrat : valeurs, couleurs et actions par position', () => {
  const { ctx } = chargerEchanges();
  const db = {
    soc: [], cons: [],
    ctr: [
      { ref: 'CTR-0001', titre: 'Bail', type: 'Bail commercial', partie: 'SCI', val: '12000', fin: dansJours(0), tacite: true, stat: 'En cours', tags: ['a', 'b'], notes: 'x'.repeat(41) },
      { ref: 'CTR-0002', titre: 'Sans fin', tacite: true, stat: 'Résilié' },
      { ref: 'CTR-0003', titre: 'Loin', fin: dansJours(31), stat: 'Expiré' },
    ],
    lit: [{ ctr: 'CTR-0001' }, { ctr: 'CTR-0001' }],
  };
  const a = ctx.sjPopoverContrat(db, 0);
  assert.equal(a.titre, 'Contrat CTR-0001');
  const v = valeurs(a.rows);
  egal(v['Valeur'], ['12\u00a0000 €', 'c-gold']);
  egal(v['Jours restants'], ['0 j', 'c-red']);
  egal(v['Échéance'][1], 'c-warn');
  egal(v['Statut'], ['En cours', 'c-blue']);
  egal(v['Litiges liés'], ['2', 'c-red']);
  egal(v['Tags'], ['2', '']);
  egal(v['Notes'], ['x'.repeat(40) + '…', '']);
  egal(v['Dernier jour pour dénoncer'], ['Renouvellement tacite', '']);
  egal(a.actions.map((x) => x.fn), ['editCtr(0)', "goPage('litiges')", "goPage('contrats')"]);
  const b = valeurs(ctx.sjPopoverContrat(db, 1).rows);
  egal([b['Échéance'], b['Jours restants'], b['Valeur'], b['Type'], b['Statut'][1], b['Litiges liés']],
    [['Sans fin', ''], ['—', ''], ['—', ''], ['—', ''], 'c-green', ['0', 'c-green']]);
  const c = valeurs(ctx.sjPopoverContrat(db, 2).rows);
  egal([c['Échéance'][1], c['Jours restants']], ['', ['31 j', '']]);
});

test('fenêtre d’une ligne de société : comptes, et aucune référence dans les actions', () => {
  const { ctx } = chargerEchanges();
  const db = {
    soc: [{ ref: "X');open('https://e.x", nom: 'Acme & <Fils>', forme: 'SAS', pays: 'France', stat: 'Active' }],
    ctr: [{ soc: "X');open('https://e.x" }, { soc: 'Acme & <Fils>' }, { soc: 'Autre' }],
    lit: [{ adv: 'Acme & <Fils>' }, { adv: 'acme & <fils>' }],
    cons: [{ dem: 'Direction ACME & <FILS> Lyon' }, { dem: '' }],
  };
  const p = ctx.sjPopoverSociete(db, 0);
  assert.ok(String(p.titre).endsWith(' Société X&#39;);open(&#39;https://e.x'));
  const v = valeurs(p.rows);
  egal([v['Nom complet'][0], v['SIREN'][0], v['Contrats'][0], v['Litiges'][0], v['Consultations'][0]], ['Acme & <Fils>', '—', '2', '1', '1']);
  egal(p.actions.map((x) => x.fn), ['editSoc(0)', "goPage('vue360');_echVue360(0)", "goPage('societes')"]);
});

test('fenêtre de détail : lignes par type, « Expiré » le dernier jour, rien pour un index sans fiche', () => {
  const { ctx } = chargerEchanges();
  const db = {
    soc: [{ ref: 'SOC-1', nom: 'A&B <i>x</i> "Q"', capital: '5000', tags: ['t1', 't2'] }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail', fin: dansJours(0), soc: 'SOC-1' }, { ref: 'CTR-0002', titre: 'T', fin: dansJours(3), soc: 'A&B <i>x</i> "Q"' }],
    lit: [{ ref: 'LIT-0001', obj: 'O', adv: 'A&B <i>x</i> "Q"', risque: 'abc' }],
    cons: [],
  };
  const s = ctx.sjDetail(db, 'soc', 0);
  assert.ok(String(s.titre).endsWith(' A&amp;B &lt;i&gt;x&lt;/i&gt; &quot;Q&quot;'));
  egal(Object.fromEntries(s.lignes), {
    'Forme juridique': '–', SIREN: '–', Pays: '–', Adresse: '–', Capital: '5\u00a0000 €', Statut: '–', Tags: 't1, t2',
    'Contrats liés': '2 contrat(s)', 'Litiges liés': '1 litige(s)',
  });
  egal(s.boutons, ['Fermer', 'Modifier']);
  egal(Object.fromEntries(ctx.sjDetail(db, 'ctr', 0).lignes)['Jours restants'], 'Expiré');
  egal(Object.fromEntries(ctx.sjDetail(db, 'ctr', 1).lignes)['Jours restants'], '3 j');
  const l = ctx.sjDetail(db, 'lit', 0);
  egal([l.titre, Object.fromEntries(l.lignes).Risque, l.boutons], ['LIT-0001 — O', '–', ['Copier la fiche', 'Fermer', 'Timeline', 'Modifier']]);
  for (const [type, i] of [['lit', 5], ['ctr', -1], ['presc', 0], ['soc', 'x']]) assert.equal(ctx.sjDetail(db, type, i), null, type + i);
});

test('« Copier la fiche » et « Copier » écrivent les fiches attendues', () => {
  const { ctx } = chargerEchanges();
  const l = { ref: 'LIT-0001', obj: 'Impayé', jur: 'TJ Lyon', niv: 'Faible', risque: '12000', date: '2026-01-15', stat: 'Actif', tags: ['BTP'],
    events: [{ date: '2026-02-01', type: 'Audience', desc: 'Renvoi' }] };
  assert.equal(ctx.sjFicheLitigeTexte(l), [
    '═══ FICHE LITIGE ═══', 'Référence : LIT-0001', 'Objet : Impayé', 'Adversaire : –', 'Juridiction : TJ Lyon',
    'Niveau de risque : Faible', 'Risque financier : 12\u00a0000 €', 'Honoraires : –', "Date d'ouverture : 15/01/2026",
    'Prochaine audience : –', 'Statut : Actif', 'Tags : BTP', '', '═══ CHRONOLOGIE (1 événements) ═══', '01/02/2026 | Audience | Renvoi',
  ].join('\n'));
  const complet = ctx.sjFicheLitigeTexte({ ...l, notes: 'Note', events: [{ desc: 'x' }], checks: [{ txt: 'Pièces', done: true, phase: 'Amiable' }, { t: 'Relance' }] });
  assert.ok(complet.endsWith('Tags : BTP\n\n═══ NOTES ═══\nNote\n\n═══ CHRONOLOGIE (1 événements) ═══\n??/??/???? | ? | x\n\n═══ CHECKLIST ═══\n☑ Pièces (Amiable)\n☐ Relance'), complet);
  assert.equal(ctx.sjFicheContratTexte({ ref: 'CTR-0001', titre: 'Bail', debut: '2026-01-01', val: '1500.5', tags: [] }),
    '═══ FICHE CONTRAT ═══\nRéférence : CTR-0001\nTitre : Bail\nType : –\nPartie : –\nSociété : –\nDébut : 01/01/2026\nFin : –\nValeur : 1\u00a0500,5 €\nStatut : –\nTags : –\nNotes : –');
});

test('critères avancés des litiges : tous ou un seul, un litige sans date échappe aux dates', () => {
  const { ctx } = chargerEchanges();
  const paris = { jur: 'TJ Paris', date: '2026-02-01' };
  const cas = [ // litige, critères, attendu
    [paris, { jur: 'TJ Lyon', du: '2026-01-01', tous: false }, true],
    [paris, { jur: 'TJ Lyon', du: '2026-01-01', tous: true }, false],
    [paris, { du: '2026-02-01', au: '2026-02-01', tous: true }, true],
    [paris, { au: '2026-01-31', tous: true }, false],
    [{ jur: 'TJ Paris' }, { du: '2026-01-01', au: '2026-01-31', tous: true }, true],
    [{ jur: 'TJ Paris' }, { jur: 'TJ Lyon', du: '2026-01-01', tous: false }, false],
    [paris, { tous: true }, true],
  ];
  for (const [l, c, attendu] of cas) assert.equal(ctx.sjLitigePasseAvance(l, c), attendu, JSON.stringify([l, c]));
});

test('élargir une colonne rétrécit sa voisine d’autant, aucune sous 40 px', () => {
  const { ctx } = chargerEchanges();
  const cas = [[100, 120, 30, [130, 90]], [100, 60, 30, [120, 40]], [100, 120, -80, [40, 180]], [50, 50, 0, [50, 50]]];
  for (const [a, b, d, attendu] of cas) egal(ctx.sjInterne.sjLargeursGlissees(a, b, d), attendu, `${a} ${b} ${d}`);
});

test('épingler deux fois de suite désépingle, dans la clé du profil', () => {
  const { ctx } = chargerEchanges({ pins: ['LIT-0002'] });
  const bouton = { title: '', classList: new Set(), setAttribute() {} };
  bouton.classList.toggle = (c, on) => (on ? bouton.classList.add(c) : bouton.classList.delete(c));
  assert.equal(ctx.togglePin('LIT-0001', bouton), true);
  egal([JSON.parse(ctx.localStorage.getItem('sjp-p1-pins')), bouton.title, bouton.classList.has('pinned')], [['LIT-0002', 'LIT-0001'], 'Désépingler', true]);
  assert.equal(ctx.togglePin('LIT-0001', bouton), false);
  egal([JSON.parse(ctx.localStorage.getItem('sjp-p1-pins')), bouton.title], [['LIT-0002'], 'Épingler']);
});
