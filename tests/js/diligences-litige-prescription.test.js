// Délais de prescription d'un litige : détection du type, date de fin, jours restants, libellés.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const P = chargerDiligences();
const AUJ = new Date(2026, 0, 10, 15, 30); // le 10 janvier 2026, l'après-midi
const iso = (d) => P.sjIso(d);

test('la table des règles et les noms affichés', () => {
  const ans = Object.fromEntries(Object.entries(P.PRESC).map(([k, r]) => [k, r.y]));
  assert.deepEqual(ans, {
    Civil: 5, Commercial: 5, Social: 1, 'Pénal': 6, PI: 5, ViceCache: 2, NonConformite: 5,
    GarantieDecennale: 10, GarantieBiennale: 2, GarantieParfaitAchevement: 1,
  });
  // Contester un licenciement : douze mois (L.1471-1 al. 2 C. trav.), pas les deux ans de l'al. 1.
  assert.equal(P.PRESC.Social.m, 12);
  assert.equal(P.PRESC.Social.l, '12 mois — L.1471-1 al. 2 C.trav. (contestation rupture)');
  assert.equal(P.PRESC.Commercial.l, '5 ans — L.110-4 C.com. (obligations commerciales)');
  for (const [cle, nom] of [['ViceCache', 'Vices cachés'], ['PI', 'Propriété intellectuelle'],
    ['GarantieParfaitAchevement', 'Parfait achèvement'], ['NonConformite', 'Non-conformité (fournisseur)'],
    ['Civil', 'Civil'], ['Pénal', 'Pénal'], ['Inconnu', 'Inconnu']]) {
    assert.equal(P.prescNom(cle), nom, cle);
  }
});

test('détection du type : la première règle qui s’applique', () => {
  const cas = [ // litige, type attendu, pourquoi
    [{ notes: 'art. 1792-6' }, 'GarantieDecennale', 'la décennale passe avant le parfait achèvement'],
    [{ jur: "Conseil de prud'hommes", notes: 'brevet' }, 'Social', 'les prud’hommes d’abord'],
    [{ jur: 'Tribunal de commerce', notes: 'vice caché' }, 'ViceCache', 'règle 3 avant le tribunal de commerce'],
    [{ jur: 'Tribunal de commerce', notes: 'fournisseur' }, 'NonConformite', 'règle 4 avant la règle 8'],
    [{ jur: 'Tribunal de commerce', notes: 'impayés' }, 'Commercial', 'le tribunal de commerce'],
    [{ obj: 'Escroquerie' }, 'Pénal', 'objet pénal'],
    [{ obj: 'Accident du travail' }, 'Social', '« travail » dans l’objet'],
    [{ type_presc: 'Commercial', notes: 'brevet' }, 'Commercial', 'le type choisi gagne'],
    [{ type_presc: 'Inexistant', notes: 'brevet' }, 'PI', 'un type inconnu est ignoré'],
    [{ notes: 'garantie de bon fonctionnement' }, 'GarantieBiennale', 'biennale'],
    [{ notes: 'réserves de parfait achèvement' }, 'GarantieParfaitAchevement', 'parfait achèvement accentué'],
    [{ notes: 'PARFAIT ACHEVEMENT' }, 'GarantieParfaitAchevement', 'en capitales'],
    [{ obj: 'Dépôt de plainte' }, 'Pénal', 'plainte'],
    [{ obj: 'Bail d’habitation' }, 'Civil', 'rien ne s’applique'],
    [{}, 'Civil', 'litige vide'],
    // Les accents ne changent pas la règle trouvée.
    [{ notes: 'Propriété intellectuelle' }, 'PI', 'écrit avec ses accents'],
    [{ notes: 'contrefacon du logo' }, 'PI', 'contrefaçon sans cédille'],
    [{ notes: 'vice redhibitoire' }, 'ViceCache', 'rédhibitoire sans accent'],
    [{ notes: 'Garantie DÉCENNALE' }, 'GarantieDecennale', 'capitale accentuée'],
  ];
  for (const [l, attendu, pourquoi] of cas) assert.equal(P.detectType(l), attendu, pourquoi);
});

test('date de référence : découverte, sinon ouverture, sinon rien', () => {
  assert.equal(iso(P.getDateRef({ date: '2024-01-02', date_dec: '2023-05-06' })), '2023-05-06');
  assert.equal(iso(P.getDateRef({ date: '2024-01-02', date_dec: '' })), '2024-01-02');
  assert.equal(P.getDateRef({ date: '', date_dec: '' }), null);
  assert.equal(P.getDateRef({ date: 'pas une date' }), null);
  const sans = P.calcPresc({ obj: 'x' }, AUJ);
  assert.deepEqual(Object.keys(sans).sort(), ['dateRef', 'rule', 'type']);
  assert.equal(sans.dateRef, null);
  assert.equal(sans.type, 'Civil');
});

test('fin du délai, jours restants, part écoulée (aujourd’hui 10/01/2026)', () => {
  const cas = [ // type, ouverture, découverte, fin, rem, expiré, urgent, pct (%)
    ['Civil', '2021-06-15', '', '2026-06-15', 156, false, true, 91],
    ['Social', '', '2024-02-29', '2025-02-28', -316, true, false, 100],
    ['Social', '2025-06-30', '', '2026-06-30', 171, false, true, 53],
    // Le dernier jour compte encore (art. 2229 C. civ.) : acquise le lendemain seulement.
    ['GarantieParfaitAchevement', '', '2025-01-10', '2026-01-10', 0, false, true, 100],
    ['Commercial', '2021-01-09', '', '2026-01-09', -1, true, false, 100],
    ['Commercial', '2022-01-09', '', '2027-01-09', 364, false, true, 80],
    ['Commercial', '2022-01-10', '', '2027-01-10', 365, false, false, 80],
    ['GarantieBiennale', '', '2024-07-15', '2026-07-15', 186, false, true, 75],
    ['Civil', '2024-03-01', '', '2029-03-01', 1146, false, false, 37],
    ['NonConformite', '2020-01-01', '2026-02-01', '2031-02-01', 1848, false, false, 0],
    ['GarantieDecennale', '2016-01-11', '', '2026-01-11', 1, false, true, 100],
  ];
  for (const [type, date, dateDec, fin, rem, expired, urgent, pct] of cas) {
    const s = P.calcPresc({ type_presc: type, date, date_dec: dateDec }, AUJ);
    const qui = `${type} ${date || dateDec}`;
    assert.equal(s.type, type, qui);
    assert.equal(iso(s.presc), fin, qui);
    assert.equal(s.rem, rem, qui);
    assert.equal(s.expired, expired, qui);
    assert.equal(s.urgent, urgent, qui);
    assert.equal(Math.round(s.pct * 100), pct, qui);
    assert.ok(s.pct >= 0 && s.pct <= 1, qui);
    assert.equal(s.dateRefLabel, dateDec ? 'Découverte' : 'Ouverture', qui);
    assert.equal(iso(s.dateRef), dateDec || date, qui);
    assert.equal(s.rule, P.PRESC[type], qui);
  }
});

test('un 29 février plus n ans finit le 28 février quand l’année d’arrivée n’est pas bissextile', () => {
  const cas = [ // type, date de référence, dernier jour
    ['GarantieParfaitAchevement', '2024-02-29', '2025-02-28'],
    ['Civil', '2024-02-29', '2029-02-28'],
    ['GarantieDecennale', '2024-02-29', '2034-02-28'],
    ['Social', '2024-02-29', '2025-02-28'],
    ['Civil', '2028-02-29', '2033-02-28'],
    ['GarantieParfaitAchevement', '2027-02-28', '2028-02-28'],
    ['Pénal', '2022-02-28', '2028-02-28'],
    ['Social', '2025-03-31', '2026-03-31'],
  ];
  for (const [type_presc, date, fin] of cas) assert.equal(iso(P.calcPresc({ type_presc, date }, AUJ).presc), fin, `${type_presc} ${date}`);
});

test('une assignation faite dans le délai l’interrompt : le délai repart en entier de sa date', () => {
  const civil = (date, ...assignations) => P.calcPresc({ type_presc: 'Civil', date,
    events: assignations.map((d) => ({ date: d, type: 'Assignation' })).concat([{ date: '', type: 'Assignation' }, { date: '2016-03-01', type: 'Audience' }]) }, AUJ);
  const cas = [ // litige, interrompue, à recalculer, prescrit, dernier jour, acte retenu
    [civil('2019-01-01', '2023-06-01'), true, false, false, '2028-06-01', '2023-06-01'],
    [civil('2019-01-01', '2022-05-10', '2023-06-01'), true, false, false, '2028-06-01', '2023-06-01'],
    // Nouveau délai écoulé : l'instance peut le tenir en suspens (art. 2242 C. civ.) ; jamais « prescrit ».
    [civil('2015-01-01', '2019-12-31'), true, true, false, '2024-12-31', '2019-12-31'],
    [civil('2015-01-01', '2020-01-01'), true, true, false, '2025-01-01', '2020-01-01'],
    // Délivrée le lendemain du dernier jour : la prescription était acquise.
    [civil('2015-01-01', '2020-01-02'), false, false, true, '2020-01-01', null],
    // Une assignation à venir n'interrompt encore rien.
    [civil('2021-06-15', '2026-02-01'), false, false, false, '2026-06-15', null],
    [civil('2021-06-15'), false, false, false, '2026-06-15', null],
  ];
  for (const [s, interrompue, recalculer, prescrit, fin, acte] of cas) {
    const qui = JSON.stringify([iso(s.dateRef), acte, fin]);
    assert.equal(s.interrompue, interrompue, qui);
    assert.equal(s.recalculer, recalculer, qui);
    assert.equal(s.expired, prescrit, qui);
    assert.equal(iso(s.presc), fin, qui);
    assert.equal(s.acte ? iso(s.acte) : null, acte, qui);
  }
  const assigne = P.calcPresc({ type_presc: 'Civil', date: '2019-01-01', events: [{ date: '2023-06-01', type: 'Assignation en référé' }] }, AUJ);
  assert.equal(assigne.rem, 873);
  assert.equal(assigne.urgent, false);
});

test('les jours restants ne bougent pas avec l’heure ni le changement d’heure', () => {
  // 2026-03-29 et 2026-10-25 : changements d'heure à Paris.
  const l = { type_presc: 'GarantieParfaitAchevement', date: '2025-11-01' };
  for (const auj of [new Date(2026, 2, 28, 23, 59), new Date(2026, 2, 29, 0, 1), new Date(2026, 2, 30, 12)]) {
    const attendu = Math.round((Date.UTC(2026, 10, 1) - Date.UTC(auj.getFullYear(), auj.getMonth(), auj.getDate())) / 86400000);
    assert.equal(P.calcPresc(l, auj).rem, attendu, String(auj));
  }
});

test('calcPresc sans date du jour prend l’horloge', () => {
  const s = P.calcPresc({ date: P.sjIso(new Date()) });
  assert.equal(s.rem, Math.round((s.presc - new Date(new Date().setHours(0, 0, 0, 0))) / 86400000));
  assert.equal(s.pct, 0);
});

test('durées et dates relatives', () => {
  const cas = [[730, 'dans 2 ans'], [729, 'dans 24 mois'], [60, 'dans 2 mois'], [59, 'dans 59 jours'],
    [-59, 'il y a 59 jours'], [1, 'demain'], [-1, 'hier'], [0, 'aujourd’hui'], [2, 'dans 2 jours'],
    [-800, 'il y a 2 ans'], [156, 'dans 5 mois'], [364, 'dans 12 mois'], [1848, 'dans 5 ans']];
  for (const [n, texte] of cas) assert.equal(P.pdRel(n), texte, String(n));
  assert.equal(P.pdDuree(1), '1 jour');
  assert.equal(P.pdDuree(-1), '1 jour');
  assert.equal(P.sjIso(new Date(2026, 2, 5, 23, 30)), '2026-03-05');
});
