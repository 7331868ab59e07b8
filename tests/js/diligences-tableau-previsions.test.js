// Prévisions et délais de prescription de Zezevovovo.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pageTableau, egal } = require('./diligences-tableau-commun');

const T = new Date(2026, 0, 10, 9, 0); // 10 janvier 2026
const jour = (n) => { const d = new Date(2026, 0, 10 + n, 12); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); };

test('indicateurs : expirés, 30 et 90 jours, audiences comptées une fois par date', () => {
  const w = pageTableau();
  const db = { ctr: [{ fin: jour(-1) }, { fin: jour(0), stat: 'Résilié' }, { fin: jour(45) }, { fin: 'bientôt' }],
    lit: [{ ref: 'LIT-0001', aud: jour(0), events: [{ date: jour(0), type: 'Audience' }, { date: jour(20), type: 'Audience' }, { date: jour(5), type: 'Note' }] },
      { ref: 'LIT-0002', aud: jour(91) }] };
  egal(w.tbPrevKpis(db, T), { expires: 1, e30: 1, e90: 2, aud90: 2 });
  egal(w.tbPrevLitiges(db, T).map((x) => [x.l.ref, x.date, x.type, x.d]),
    [['LIT-0001', jour(0), 'Audience', 0], ['LIT-0002', jour(91), 'Audience', 91]], 'même dispute, même date : une ligne');
});

test('graphique : horizon, hauteurs et couleurs', () => {
  const w = pageTableau();
  const fins = ['2026-01-20', '2026-03-02', '2026-03-03', '2026-03-04', '2026-03-05', '2026-04-01', '2026-04-02', '2026-04-03', '2026-05-09', '2026-05-10', '2026-07-14'];
  const db = { ctr: fins.map((fin) => ({ fin })) };
  const m6 = w.tbPrevMois(db, T, 6);
  egal(m6.mois.map((x) => x.n), [1, 0, 4, 3, 2, 0], 'juillet, septième mois, hors du graphique');
  egal(m6.mois.map((x) => x.teinte), ['accent', 'bord', 'danger', 'danger', 'accent', 'bord']);
  egal(m6.mois.map((x) => x.hauteur), [32.5, 3, 130, 97.5, 65, 3]);
  assert.equal(w.tbPrevMois(db, T, 24).mois.length, 24);
  assert.equal(w.tbPrevMois({ ctr: [{ titre: 'sans fin' }] }, T, 12).avecFin, false);
  egal(w.tbPrevMois({ ctr: [{ fin: '2026-01-11' }] }, T, 12).mois[0].hauteur, 130);
  egal(w.tbPrevMois({ ctr: [{ fin: '2026-01-11' }] }, T, 12).mois[0].teinte, 'danger');
});

test('renouvellements et liste datée : passés compris, aujourd’hui', () => {
  const w = pageTableau();
  w.sjDenonciation = (c) => (c.preavis ? jour(3) : '');
  const db = { ctr: [{ titre: 'Loin', fin: jour(200) }, { titre: 'Hier', fin: jour(-1) }, { titre: 'Auj', fin: jour(0), preavis: '5' }],
    lit: [{ ref: 'LIT-0001', events: [{ date: jour(-2), type: 'Passé' }, { date: jour(1), type: 'Conclusions' }] }] };
  egal(w.tbPrevRenouv(db, T).map((x) => [x.c.titre, x.d]), [['Hier', -1], ['Auj', 0], ['Loin', 200]]);
  egal(w.tbPrevTimeline(db, T).map((x) => [x.label, x.d, x.genre]), [
    ['Hier', -1, 'ctr'], ['Auj', 0, 'ctr'], ['LIT-0001 — Conclusions', 1, 'lit'], ['Dernier jour pour dénoncer : Auj', 3, 'ctr'], ['Loin', 200, 'ctr']]);
});

// Moteur de prescription du dossier : doublure minimale (5 ans, 365 jours d'alerte).
function avecMoteur(w) {
  w.calcPresc = (l, auj) => {
    const iso = l.date_dec || l.date;
    const type = l.type_presc || 'Commercial';
    const rule = { y: 5, l: 'Art. L. 110-4 C. com. — 5 ans' };
    if (!iso) return { type, rule, dateRef: null };
    const [a, m, j] = iso.split('-').map(Number);
    const dateRef = new Date(a, m - 1, j);
    const presc = new Date(a + 5, m - 1, j);
    const rem = Math.round((Date.UTC(a + 5, m - 1, j) - Date.UTC(auj.getFullYear(), auj.getMonth(), auj.getDate())) / 864e5);
    return { type, rule, dateRef, dateRefLabel: l.date_dec ? 'Découverte' : 'Ouverture', presc, rem, pct: 0.5, expired: rem <= 0, urgent: rem > 0 && rem < 365 };
  };
  w.prescNom = (t) => (t === 'ViceCache' ? 'Vices cachés' : t);
  return w;
}

test('délais de prescription : litiges retenus, filtres de recherche, de type et d’urgence', () => {
  const w = avecMoteur(pageTableau());
  const db = { lit: [
    { ref: 'LIT-0001', obj: 'A', stat: 'Transactionnel', date: '2022-01-09', events: [{ type: "Constat d'huissier" }] },
    { ref: 'LIT-0002', obj: 'B', stat: 'Cloture - perdu', date: '2021-01-11' },
    { ref: 'LIT-0003', obj: 'C', stat: 'Actif', date: '2022-01-10', type_presc: 'ViceCache' },
    { ref: 'LIT-0004', obj: 'D', stat: 'Actif', date: '2020-01-01' },
    { ref: 'LIT-0005', obj: 'E', stat: 'Actif' },
  ] };
  const refs = (f) => w.tbPrescListe(db, f, T).map((x) => x.l.ref);
  egal(refs({}), ['LIT-0001', 'LIT-0003', 'LIT-0004', 'LIT-0005']);
  egal(refs({ q: 'constat' }), ['LIT-0001'], 'le texte d’un événement compte');
  egal(refs({ q: 'REF' }), ['LIT-0001', 'LIT-0003', 'LIT-0004', 'LIT-0005'], 'les noms de champs aussi, en minuscules');
  egal(refs({ type: 'ViceCache' }), ['LIT-0003']);
  egal(refs({ urgence: 'expired' }), ['LIT-0004']);
  egal(refs({ urgence: 'urgent' }), ['LIT-0001'], '364 jours : urgent');
  egal(refs({ urgence: 'ok' }), ['LIT-0003', 'LIT-0005'], '365 jours : dans les temps');
  egal(w.tbPrescListe(db, {}, T).slice(0, 2).map((x) => x.s.rem), [364, 365]);
});

test('fenêtre de détail : date de découverte seule, puis sans aucune date', () => {
  const w = avecMoteur(pageTableau());
  const db = { lit: [{ ref: 'LIT-0001', obj: 'Toit <fuyant>', date_dec: '2024-05-02', stat: 'Actif', niv: 'Eleve' }, { ref: 'LIT-0002', obj: 'X' }] };
  const d = w.tbPrescDetail(db, 0, T);
  assert.equal(d.titre, '⏱️ LIT-0001 — Prescription');
  const lignes = Object.fromEntries(d.lignes.map(([l, v]) => [l, String(v)]));
  egal([lignes.Objet, lignes['Type de prescription'], lignes['Date de découverte'], lignes["Date d'ouverture"], lignes['Date de référence utilisée'],
    lignes['Niveau de risque'], lignes.Adversaire], ['Toit &lt;fuyant&gt;', 'Commercial (auto)', '02/05/2024', '–', '02/05/2024 (découverte)', 'Élevé', '–']);
  const sans = w.tbPrescDetail(db, 1, T);
  egal(sans.lignes.map((l) => l[0]), ['Objet', 'Type détecté', 'Règle', "Date d'ouverture", 'Adversaire', 'Statut']);
  assert.match(String(sans.lignes[3][1]), /Non renseignée$/);
});

test('showDetailModal(\'presc\', i) ouvre la fenêtre de prescription du litige', () => {
  const w = avecMoteur(pageTableau({ elements: { 'm-presc-titre': {}, 'm-presc-corps': {} } }));
  const ouvertes = [];
  w.openM = (id) => ouvertes.push(id);
  w.DB = { lit: [{ ref: 'LIT-0007', obj: 'Bail', date: '2024-01-02', stat: 'Actif' }] };
  w.showDetailModal('presc', 0);
  egal(ouvertes, ['m-presc']);
  assert.equal(w.document.getElementById('m-presc-titre').textContent, '⏱️ LIT-0007 — Prescription');
  assert.match(w.document.getElementById('m-presc-corps').innerHTML, /Date de prescription<\/dt><dd>02\/01\/2029/);
});
