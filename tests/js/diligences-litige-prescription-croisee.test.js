// Le même litige envoyé à Zezevovovo et au moteur de Dodevozez, chargés tels qu'ils sont livrés :
// les deux donnent le même dernier jour pour agir. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger');
const { chargerDiligences } = require('./diligences-charger');

const Z = chargerDiligences();
const Q = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js']);
const AUJ = new Date(2026, 0, 10, 15, 30);
const iso = (d) => Z.sjIso(d);

// Le dernier jour que montre Dodevozez pour l'étape `etape` de `procedure`, partie de la date que la
// passerelle de Zezevovovo lui envoie. Une prescription n'est jamais reportée au jour ouvré suivant.
function dodevozez(l, procedure, etape, interrompu, reponses = {}) {
  const p = Q.Quantieme.copieProcedure(vm.runInContext('procedureParId(' + JSON.stringify(procedure) + ')', Q));
  const e = p.etapes.find((x) => x.id === etape);
  if (interrompu) e.interrompu = interrompu;
  const [a, m, j] = Z.sjDepartQuantieme(l).split('-').map(Number);
  const r = [...Q.Quantieme.calculerEcheances(p, new Date(a, m - 1, j), { reponses })].find((x) => x.etape.id === etape);
  return { dernier: iso(r.date), reporte: r.reporte };
}

test('contestation d’un licenciement : douze mois, les deux outils d’accord', () => {
  const cas = [ // notification du licenciement (ouverture du litige), dernier jour
    ['2025-03-10', '2026-03-10'],
    ['2024-02-29', '2025-02-28'],  // pas de 1er mars
    ['2025-05-31', '2026-05-31'],  // un dimanche : aucun des deux outils ne reporte
    ['2025-08-29', '2026-08-29'],
  ];
  for (const [date, dernier] of cas) {
    const l = { ref: 'LIT-0001', obj: 'Contestation du licenciement', jur: "Conseil de prud'hommes", stat: 'Actif', date, events: [] };
    const z = Z.calcPresc(l, AUJ);
    assert.equal(z.type, 'Social', date);
    assert.equal(iso(z.presc), dernier, date);
    assert.equal(dodevozez(l, 'licenciement', 'presc').dernier, dernier, date);
  }
  assert.equal(dodevozez({ date: '2025-05-31' }, 'licenciement', 'presc').reporte, false);
});

test('chaque règle de prescription de Zezevovovo : la même fin, un jour chômé compris, dans les deux outils', () => {
  const cas = [ // objet du litige, juridiction, ouverture, type détecté, procédure et étape de Dodevozez, réponses, dernier jour
    ['Escroquerie', '', '2020-08-15', 'Pénal', 'penal-prescription', 'presc-delit', {}, '2026-08-15'],  // samedi (art. 8 CPP)
    ['Rupture brutale', '', '2021-05-01', 'Civil', 'rupture-brutale', 'presc-rupture', {}, '2026-05-01'],  // 1er mai (art. 2224 C. civ.)
    ['Factures impayées', 'Tribunal de commerce', '2021-11-01', 'Commercial', 'prescription-com', 'com5', { rapport: 'com' }, '2026-11-01'],  // Toussaint, dimanche (L.110-4 C. com.)
    ['Contrefaçon de brevet', '', '2021-08-15', 'PI', 'contrefacon', 'presc-contref', {}, '2026-08-15'],  // samedi (L.615-8 CPI)
    ['Vice caché d’une machine', '', '2024-10-31', 'ViceCache', 'conso', 'vices', {}, '2026-10-31'],  // samedi (art. 1648 C. civ.)
    ['Fissures, garantie décennale', '', '2016-11-01', 'GarantieDecennale', 'construction', 'decennale', {}, '2026-11-01'],  // dimanche (art. 1792-4-1)
    ['Chaudière, garantie biennale', '', '2024-08-15', 'GarantieBiennale', 'construction', 'biennale', {}, '2026-08-15'],  // samedi (art. 1792-3)
    ['Réserves de parfait achèvement', '', '2025-11-01', 'GarantieParfaitAchevement', 'construction', 'gpa', {}, '2026-11-01'],  // dimanche (art. 1792-6)
  ];
  for (const [obj, jur, date, type, procedure, etape, reponses, dernier] of cas) {
    const l = { ref: 'LIT-0009', obj, jur, stat: 'Actif', date, events: [] };
    const z = Z.calcPresc(l, AUJ);
    assert.equal(z.type, type, obj);
    assert.equal(iso(z.presc), dernier, `Zezevovovo, ${obj}`);
    const q = dodevozez(l, procedure, etape, '', reponses);
    assert.equal(q.dernier, dernier, `Dodevozez, ${obj}`);
    assert.equal(q.reporte, false, obj);
  }
});

test('droit commun et assignation interruptive : le délai repart de l’assignation des deux côtés', () => {
  const l = { ref: 'LIT-0002', obj: 'Rupture brutale', stat: 'Actif', date: '2019-04-02',
    events: [{ date: '2023-09-14', type: 'Assignation' }] };
  const z = Z.calcPresc(l, AUJ);
  assert.equal(z.interrompue, true);
  assert.equal(iso(z.presc), '2028-09-14');
  // La passerelle part de l'assignation ; l'acte interruptif posé sur l'étape donne la même date.
  assert.equal(dodevozez(l, 'rupture-brutale', 'presc-rupture').dernier, '2028-09-14');
  assert.equal(dodevozez({ date: '2019-04-02' }, 'rupture-brutale', 'presc-rupture', '2023-09-14').dernier, '2028-09-14');
  // Sans l'assignation, le même litige serait prescrit le 3 avril 2024 ; il ne l'est pas.
  assert.equal(iso(Z.calcPresc({ ...l, events: [] }, AUJ).presc), '2024-04-02');
  assert.equal(Z.calcPresc({ ...l, events: [] }, AUJ).expired, true);
});

test('page des délais : un litige interrompu n’est jamais « PRESCRIT »', () => {
  const db = { lit: [
    { ref: 'LIT-0001', obj: 'Interrompu, nouveau délai en cours', stat: 'Actif', date: '2019-01-01', events: [{ date: '2023-06-01', type: 'Assignation' }] },
    { ref: 'LIT-0002', obj: 'Interrompu, nouveau délai écoulé', stat: 'Actif', date: '2012-01-01', events: [{ date: '2016-06-01', type: 'Assignation' }] },
    { ref: 'LIT-0003', obj: 'Prescrit', stat: 'Actif', date: '2019-01-01' },
    { ref: 'LIT-0004', obj: 'Dernier jour', stat: 'Actif', date: '2021-01-10' },
  ] };
  const refs = (urgence) => [...Z.tbPrescListe(db, { urgence }, AUJ)].map((x) => x.l.ref);
  assert.deepEqual(refs('expired'), ['LIT-0003']);
  assert.deepEqual(refs('urgent'), ['LIT-0004']);
  assert.deepEqual(refs('ok'), ['LIT-0001']);
  const reste = (i) => String(Object.fromEntries(Z.tbPrescDetail(db, i, AUJ).lignes)['Jours restants']);
  assert.equal(reste(0), 'Interrompue · 873 jours restants');
  assert.equal(reste(1), 'Interrompue, à recalculer');
  assert.match(reste(2), /PRESCRIT$/);
  assert.equal(reste(3), 'Dernier jour aujourd’hui');
  assert.match(String(Object.fromEntries(Z.tbPrescDetail(db, 1, AUJ).lignes).Interruption), /^Assignation du 01\/06\/2016 \(art\. 2241 C\. civ\.\)/);
});
