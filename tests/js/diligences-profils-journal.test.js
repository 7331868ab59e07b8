// Journal des modifications, journal d'activité et notes rapides de Zezevovovo.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirPage, profils, simple, figerHorloge } = require('./diligences-profils-commun');
const { attendreQue } = require('./charger');

const HEURE = 3600 * 1000;

// Une page au profil A ouvert ; toast de la page gardé (un remplaçant s'il manque) pour son habillage.
function pageOuverte(depart = {}, globals = {}) {
  const releves = [];
  const r = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')), ...depart },
    { garderToast: true, globals: { toast: (m, t) => releves.push([m, t]), ...globals } });
  r.w.pfActivate('p1000');
  return { ...r, releves };
}

test('activité : 24 heures et 100 entrées au plus, rien quand l\'enregistrement échoue', () => {
  const { w, stockage } = pageOuverte();
  let maintenant = Date.UTC(2026, 11, 16, 9);
  figerHorloge(w, () => maintenant);
  w.persist();
  maintenant += 25 * HEURE;
  w.persist();
  let act = JSON.parse(stockage.getItem('sjp-p1000-act'));
  assert.equal(act.length, 1);
  assert.equal(act[0].t, maintenant);
  assert.equal(act[0].l, 'Modif. ');
  for (let i = 0; i < 101; i++) { maintenant += 1000; w.persist(); }
  act = JSON.parse(stockage.getItem('sjp-p1000-act'));
  assert.equal(act.length, 100);
  assert.equal(act.at(-1).t, maintenant);
  // Une entrée de 24 heures pile est de trop.
  maintenant = act[0].t + 24 * HEURE;
  w.logActivity('x');
  assert.ok(JSON.parse(stockage.getItem('sjp-p1000-act')).every((e) => maintenant - e.t < 24 * HEURE));
  stockage.refuser((k) => k === 'sjp-p1000-data');
  const avant = stockage.getItem('sjp-p1000-act');
  assert.equal(w.persist(), false);
  assert.equal(stockage.getItem('sjp-p1000-act'), avant);
});

test('activité : le badge compte les modifications du jour et liste les cinq dernières', () => {
  const { w, el } = pageOuverte();
  for (const l of ['a', 'b', 'c', 'd', 'e', 'f']) w.logActivity('Modif. ' + l);
  assert.equal(el('activity-badge').innerHTML, '<span class="ab-dot"></span>6 modif. aujourd\'hui');
  const lignes = el('activity-badge').title.split('\n');
  assert.equal(lignes.length, 5);
  assert.match(lignes[0], /^\d{2}:\d{2} — Modif\. f$/);
});

test('activité : sans profil ouvert, rien n\'est écrit, pas même sous l\'ancienne clé', () => {
  const { w, stockage } = ouvrirPage({ 'sj-profiles': JSON.stringify(profils('A', 'B')) });
  w.logActivity('Modif. x');
  assert.equal(w.persist(), false);
  assert.deepEqual([...stockage.m.keys()].filter((k) => k.includes('act')), []);
});

test('journal : classement des messages par leurs mots', () => {
  const { w } = pageOuverte();
  const cas = [
    ['Litige créé', 'create'], ['Société créée', 'create'], ['Contrat mis à jour', 'edit'], ['Société mise à jour', 'edit'],
    ['Événement supprimé', 'delete'], ['Données réinitialisées', 'delete'], ['✓ Import réussi — 3 litiges', 'import'],
    ['Note enregistrée', null], ['Sauvegarde JSON exportée avec succès', null], ['', null],
    ['Impossible de supprimer le dernier profil', 'delete'], ['Échec du chiffrement : rien n\'a été modifié', 'edit'],
  ];
  for (const [m, type] of cas) assert.equal(w.sjJournalType(m), type, m);
});

test('journal : l\'habillage de toast ajoute les lignes annoncées, texte sans balisage', () => {
  const { w, stockage } = pageOuverte();
  w.toast('Contrat créé');
  w.toast('<svg viewBox="0 0 1 1"><path d="M0 0"/></svg> Contrat mis à jour');
  w.toast('Note enregistrée');
  const lignes = simple(w.DB._journal).map(({ type, title, desc }) => ({ type, title, desc }));
  assert.deepEqual(lignes, [
    { type: 'create', title: 'Création', desc: 'Contrat créé' },
    { type: 'edit', title: 'Modification', desc: 'Contrat mis à jour' },
  ]);
  assert.match(w.DB._journal[0].time, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  assert.equal(JSON.parse(stockage.getItem('sjp-p1000-data'))._journal.length, 2, 'chaque ligne est enregistrée');
});

test('journal : _sjLog coupe la description à 200 caractères', () => {
  const { w } = pageOuverte();
  w.sjInterne._sjLog('edit', 'Modification', 'x'.repeat(250));
  assert.equal(w.DB._journal[0].desc.length, 200);
  w.sjInterne._sjLog('import', 'Import');
  assert.equal(w.DB._journal[1].desc, '');
});

test('page du journal : récentes d\'abord, 50 au plus, recherche et filtre, balisage stocké jamais rendu', () => {
  const journal = [];
  for (let i = 0; i < 60; i++) journal.push({ type: i % 2 ? 'edit' : 'create', title: i % 2 ? 'Modification' : 'Création', desc: 'Ligne ' + i, time: '2026-12-16T09:00:00.000Z' });
  journal.push({ type: '<b>x</b>', icon: '<img src=x onerror="window.__x=1">', title: 'Litige <i>A</i>', desc: 'LITIGE créé', time: 'nimporte' });
  const base = { soc: [], ctr: [], lit: [], cons: [], _journal: journal };
  const { w, el } = pageOuverte({ 'sjp-p1000-data': JSON.stringify(base) });
  w.renderJournal();
  let h = el('journal-list').innerHTML;
  assert.equal((h.match(/class="journal-entry"/g) || []).length, 50);
  assert.ok(h.indexOf('Litige &lt;i&gt;A&lt;/i&gt;') < h.indexOf('Ligne 59'));
  assert.ok(!h.includes('<img') && !h.includes('onerror') && !h.includes('<b>x'));
  assert.ok(h.includes('je-icon note'));
  el('journal-search').value = 'litige';
  w.renderJournal();
  h = el('journal-list').innerHTML;
  assert.equal((h.match(/class="journal-entry"/g) || []).length, 1);
  el('journal-search').value = '';
  el('journal-filter').value = 'edit';
  w.renderJournal();
  h = el('journal-list').innerHTML;
  assert.equal((h.match(/je-icon edit/g) || []).length, 30);
  assert.ok(!h.includes('je-icon create'));
  el('journal-filter').value = 'import';
  w.renderJournal();
  assert.ok(el('journal-list').innerHTML.includes('Aucune activité enregistrée'));
});

// Ce qu'une autre version ou une main a pu laisser dans le journal et les notes : chaque ligne lisible
// se montre, le reste est mis de côté (dans la ligne, ou dans le _ecartes de la base), rien n'est perdu.
test('journal et notes stockés de travers : les lignes lisibles montrées, le reste mis de côté et gardé', () => {
  const cas = [
    // [journal stocké, titres montrés, écarts de la base, écarts des lignes]
    [[{ type: 'edit', title: 'Modification', desc: 'Contrat mis à jour', time: '2026-12-16T09:00:00.000Z' },
      { type: 'create', title: { toString: 1 }, desc: 'LIT-0002', time: '2026-12-16T10:00:00.000Z' },
      'texte', null, [1],
      { type: { toString: 1 }, titre: 'Litige créé', desc: 'LIT-0001', date: '2026-12-15T00:00:00.000Z' }],
    ['Note ajoutée', 'Création', 'Modification'],
    ['ligne du journal n° 3', 'ligne du journal n° 4', 'ligne du journal n° 5'],
    [['title'], ['type']]],
    ['rien', [], ['_journal'], []],
  ];
  for (const [journal, titres, base, lignes] of cas) {
    const db = { soc: [], ctr: [], lit: [], cons: [], _journal: journal, _notes: [{ text: 'Appeler le greffe', time: '2026-12-16T09:00:00.000Z' }, 7] };
    const { w, el, stockage } = pageOuverte({ 'sjp-p1000-data': JSON.stringify(db) });
    w.renderJournal();
    const h = el('journal-list').innerHTML;
    assert.deepEqual([...h.matchAll(/class="je-title">([^<]*)</g)].map((m) => m[1]), titres, JSON.stringify(journal));
    if (!titres.length) assert.ok(h.includes('Aucune activité enregistrée'));
    const stockee = JSON.parse(stockage.getItem('sjp-p1000-data'));
    assert.deepEqual(stockee._ecartes.map((e) => e.champ), ['note n° 2', ...base]);
    assert.equal(stockee._ecartes.find((e) => e.champ === base[0]).valeur, JSON.stringify(Array.isArray(journal) ? journal[2] : journal));
    assert.deepEqual(stockee._journal.filter((e) => e._ecartes).map((e) => e._ecartes.map((x) => x.champ)), lignes);
    w.renderNotesRecentes();
    assert.deepEqual(simple(w.DB._notes).map((n) => n.text), ['Appeler le greffe']);
  }
});

test('notes : liens refaits à chaque ouverture, note liée au deuxième litige, une ligne de journal, un enregistrement', () => {
  const base = {
    soc: [], cons: [],
    lit: [{ ref: 'LIT-0001', obj: 'Impayé' }, { ref: 'LIT-0002', obj: 'Rupture brutale des relations commerciales établies' }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail <commercial>' }],
  };
  const { w, stockage, el } = pageOuverte({ 'sjp-p1000-data': JSON.stringify(base) });
  for (let i = 0; i < 3; i++) w.sjNoteOuvrir();
  const liens = el('note-link').innerHTML;
  assert.equal((liens.match(/<optgroup label="Litiges">/g) || []).length, 1);
  assert.equal((liens.match(/<optgroup label="Contrats">/g) || []).length, 1);
  assert.ok(liens.includes('<option value="lit:LIT-0002">LIT-0002 — Rupture brutale des relations </option>'));
  assert.ok(liens.includes('CTR-0001 — Bail &lt;commercial&gt;'));
  assert.equal(el('note-panel').classList.contains('open'), true);
  el('note-text').value = '   ';
  assert.equal(w.sjNoteEnregistrer(), false);
  let ecritures = 0;
  const setItem = stockage.setItem.bind(stockage);
  stockage.setItem = (k, v) => { if (k === 'sjp-p1000-data') ecritures++; setItem(k, v); };
  el('note-text').value = '  Appeler le greffe  ';
  el('note-link').value = 'lit:LIT-0002';
  el('note-link').selectedIndex = 0;
  el('note-link').options = [{ textContent: 'LIT-0002 — Rupture brutale des relations ' }];
  assert.equal(w.sjNoteEnregistrer(), true);
  assert.equal(ecritures, 1);
  const note = w.DB._notes[0];
  assert.equal(note.text, 'Appeler le greffe');
  assert.equal(note.linkRef, 'lit:LIT-0002');
  assert.equal(note.linkPar, 'ref');
  assert.equal(note.link, 'LIT-0002 — Rupture brutale des relations ');
  assert.equal(note.type, 'note');
  assert.ok(!note.time.includes('\u202f'));
  const ligne = w.DB._journal.at(-1);
  assert.deepEqual({ type: ligne.type, title: ligne.title, desc: ligne.desc, link: ligne.link },
    { type: 'note', title: 'Note ajoutée', desc: 'Appeler le greffe', link: note.link });
  assert.equal(w.DB._journal.length, 1, '« Note enregistrée » n\'ajoute pas de ligne');
  assert.equal(el('note-text').value, '');
  assert.ok(el('note-recent').innerHTML.includes('class="note-item"'));
});

test('notes : le lien suit la référence après un tri ; une note d’avant retrouve sa fiche ou le dit', async () => {
  const notes = [
    { text: 'nouvelle', link: 'LIT-0002 — Rupture', linkRef: 'lit:LIT-0002', linkPar: 'ref', type: 'note' },
    { text: 'ancienne', link: 'LIT-0002 — Rupture brutale des relations ', linkRef: 'lit:1', type: 'note' },
    // LIT-0001 a été redonné à un autre litige après une remise à zéro : l'objet du libellé ne suit plus.
    { text: 'ancienne, fiche disparue', link: 'LIT-0001 — Ancien impayé', linkRef: 'lit:0', type: 'note' },
    { text: 'générale', link: 'Note générale', linkRef: 'general', type: 'note' },
    { text: 'contrat', link: 'CTR-0001 — Bail commercial', linkRef: 'ctr:0', type: 'note' },
  ];
  const base = {
    soc: [], cons: [], _notes: notes,
    lit: [{ ref: 'LIT-0001', obj: 'Nouveau dossier' }, { ref: 'LIT-0002', obj: 'Rupture brutale des relations commerciales établies' }],
    ctr: [{ ref: 'CTR-0001', titre: 'Bail commercial' }],
  };
  const ouverts = [];
  const { w } = pageOuverte({ 'sjp-p1000-data': JSON.stringify(base) });
  const releves = [];
  w.toast = (m, t) => releves.push([m, t]);
  w.openTimeline = (i) => ouverts.push(['lit', i]);
  w.showDetailModal = (t, i) => ouverts.push([t, i]);
  w.goPage = () => {};
  // Un tri retourne la liste : les positions d'écriture ne désignent plus les mêmes litiges.
  w.DB.lit.reverse();
  assert.equal(w.sjNoteOuvrirLien(0), true);
  assert.equal(w.sjNoteOuvrirLien(1), true);
  assert.equal(w.sjNoteOuvrirLien(2), false);
  assert.equal(w.sjNoteOuvrirLien(3), false);
  assert.equal(w.sjNoteOuvrirLien(4), true);
  await attendreQue(() => ouverts.length >= 3, 'les trois fiches ouvertes');
  assert.deepEqual(ouverts, [['ctr', 0], ['lit', 0], ['lit', 0]]);
  assert.deepEqual(releves.filter((m) => m[1] === 'err'), [['Fiche introuvable : LIT-0001', 'err']]);
  w.renderNotesRecentes();
  const h = w.document.getElementById('note-recent').innerHTML;
  assert.equal((h.match(/class="note-ouvrir"/g) || []).length, 4);
});
