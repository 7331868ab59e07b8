// Fiche d'un litige : résumé « Où en est ce litige ? », « Point sur le dossier », formulaire d'événement.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

// Les services du cadre et des registres, tels que la page les fournit (remplacés par les vrais s'ils sont chargés).
const sjKey = (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\u0300-\u036f]/g, '')
  .replace(/[-–—]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase();
const SERVICES = {
  esc: (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;'),
  fmtDate: (s) => { if (!s) return '–'; const p = String(s).split('-'); return p.length === 3 ? `${p[2]}/${p[1]}/${p[0]}` : s; },
  sjKey,
  sjOuvert: (l) => !sjKey(l && l.stat).startsWith('cloture'),
  sjNivLabel: (v) => (v === 'Modere' ? 'Modéré' : v === 'Eleve' ? 'Élevé' : v || ''),
};
const P = chargerDiligences({ globals: { ...SERVICES } });

const T = new Date(2026, 0, 10, 9); // 10 janvier 2026
// Les tableaux du contexte vm n'ont pas le prototype de ceux du test : on compare leurs copies.
const simple = (x) => JSON.parse(JSON.stringify(x));
const texte = (html) => String(html).replace(/<[^>]+>/g, '').replace(/&#39;/g, "'").replace(/&amp;/g, '&');
const jour = (n) => P.sjIso(new Date(2026, 0, 10 + n));

test('résumé : statut, niveau, audience, montant, événements', () => {
  const r = P.sjInterne._litResume({
    stat: 'Actif', niv: 'Modere', aud: jour(3), aud_heure: '14:30', chambre: '3e chambre', risque: '15000.5',
    events: [{ date: '2024-12-01', type: 'Assignation' }, { date: '2025-01-10', type: 'Audience' }, { date: '', type: 'Autre', desc: 'x' }],
  }, T);
  assert.deepEqual(simple(r.lignes.map(texte)), [
    'Statut : Actif · niveau de risque modéré',
    'Prochaine audience : 13/01/2026 à 14 h 30 (3e chambre) — dans 3 jours',
    'Montant en jeu : 15\u00a0000,5 €',
    '3 événements enregistrés · le dernier : Audience le 10/01/2025',
  ]);
  assert.equal(r.conseil, '');
});

test('résumé : l’audience et le conseil « À faire »', () => {
  const cas = [ // litige, ligne d'audience attendue (ou null), conseil attendu (début)
    [{ stat: 'Actif', aud: jour(0), events: [{}] }, 'Prochaine audience : 10/01/2026 — c\'est aujourd\'hui', ''],
    [{ stat: 'Actif', aud: jour(1), events: [{}] }, 'Prochaine audience : 11/01/2026 — dans 1 jour', ''],
    [{ stat: 'Actif', aud: jour(-1), events: [] }, 'Prochaine audience : 09/01/2026 — date passée', 'La date d\'audience est passée : mettez-la à jour dans « Modifier ce litige ».'],
    [{ stat: 'Cloture - gagne', aud: jour(-1), events: [] }, 'Prochaine audience : 09/01/2026 — date passée', 'Ajoutez les événements du dossier'],
    [{ stat: 'Cloture - gagne', aud: jour(-1), events: [{ type: 'Jugement', date: jour(-2) }] }, 'Prochaine audience : 09/01/2026 — date passée', ''],
    [{ stat: 'Actif', events: [] }, 'Aucune audience renseignée', 'Renseignez la prochaine audience (« Modifier ce litige ») pour être prévenu avant la date.'],
    [{ stat: 'Cloture - perdu', events: [{}] }, null, ''],
  ];
  for (const [l, ligne, conseil] of cas) {
    const r = P.sjInterne._litResume(l, T);
    const lignes = r.lignes.map(texte);
    if (ligne) assert.ok(lignes.includes(ligne), `${JSON.stringify(l)} → ${lignes.join(' | ')}`);
    else assert.equal(lignes.length, 2, lignes.join(' | '));
    assert.ok(r.conseil.startsWith(conseil) && (conseil || !r.conseil), `${JSON.stringify(l)} → ${r.conseil}`);
  }
  assert.equal(texte(P.sjInterne._litResume({ stat: '', niv: 'Inconnu', events: [{ type: '', date: '' }] }, T).lignes[0]), 'Statut : — · niveau de risque Inconnu');
  assert.equal(texte(P.sjInterne._litResume({ events: [{ type: '', date: '' }] }, T).lignes.at(-1)), '1 événement enregistré · le dernier : Événement');
});

test('résumé : le texte des données est échappé', () => {
  const r = P.sjInterne._litResume({ stat: '<img src=x onerror=alert(1)>', events: [{ type: '<b>x</b>', date: '2025-01-01' }] }, T);
  assert.ok(!r.lignes.join('').includes('<img'));
  assert.ok(r.lignes.join('').includes('&lt;b&gt;x&lt;/b&gt;'));
});

test('formulaire en ligne : date ou description requise', () => {
  assert.equal(P.sjInterne._litEvenementDuFormulaire({ date: '', desc: '  ' }).erreur, 'Date ou description requise');
  const seulDate = P.sjInterne._litEvenementDuFormulaire({ date: '2026-03-05', type: 'Assignation', desc: '', docs: [{ nom: 'a', url: '' }], attachments: [{ id: 'pj-1' }] });
  assert.deepEqual(JSON.parse(JSON.stringify(seulDate.ev)), { date: '2026-03-05', type: 'Assignation', desc: '', docs: [{ nom: 'a', url: '' }], attachments: [{ id: 'pj-1' }] });
  assert.equal(P.sjInterne._litEvenementDuFormulaire({ desc: 'Relance', type: 'Autre' }).ev.date, '');
});

test('seules les adresses web deviennent des liens', () => {
  for (const [url, lien] of [['https://exemple.fr/a', true], ['HTTP://x', true], ['javascript:alert(1)', false], [' data:text/html,x', false], ['', false]]) {
    assert.equal(P.sjInterne._litLienSur(url), lien, url);
  }
});

// « Point sur le dossier »
const pd = (l) => {
  const c = P.pdConstats({ events: [], ...l }, T);
  const f = (x) => [x.ton, x.titre, x.detail];
  return simple({ echeances: c.echeances.map(f), activite: c.activite.map(f), manques: c.manques });
};
const PRESC_TEXTE = '. Calcul indicatif : aucune assignation n’est enregistrée dans la frise.';

test('point : prescription selon les jours restants', () => {
  const cas = [ // ouverture, découverte, type, ligne attendue
    ['2021-06-15', '', 'Civil', ['danger', 'Prescription dans 5 mois', 'le 15/06/2026 · Civil, à compter de la date d’ouverture' + PRESC_TEXTE]],
    // Le dernier jour compte encore (art. 2229 C. civ.) ; acquise le lendemain.
    ['', '2025-01-10', 'GarantieParfaitAchevement', ['danger', 'Prescription : dernier jour aujourd’hui', 'le 10/01/2026 · Parfait achèvement, à compter de la date de découverte' + PRESC_TEXTE]],
    ['', '2025-01-09', 'GarantieParfaitAchevement', ['danger', 'Prescription acquise depuis le 10/01/2026', 'dernier jour le 09/01/2026 · Parfait achèvement, à compter de la date de découverte' + PRESC_TEXTE]],
    ['2022-01-09', '', 'Commercial', ['warn', 'Prescription dans 12 mois', 'le 09/01/2027 · Commercial, à compter de la date d’ouverture' + PRESC_TEXTE]],
    ['2022-01-10', '', 'Commercial', ['', 'Prescription dans 12 mois', 'le 10/01/2027 · Commercial, à compter de la date d’ouverture' + PRESC_TEXTE]],
    ['', '2024-07-15', 'GarantieBiennale', ['warn', 'Prescription dans 6 mois', 'le 15/07/2026 · Garantie biennale, à compter de la date de découverte' + PRESC_TEXTE]],
    ['', '', 'Civil', ['', 'Prescription non calculable', 'Renseignez la date d’ouverture ou de découverte.']],
  ];
  for (const [date, date_dec, type_presc, ligne] of cas) {
    const e = pd({ stat: 'Actif', date, date_dec, type_presc }).echeances;
    assert.deepEqual(e.at(-1), ligne, `${type_presc} ${date || date_dec}`);
  }
  // 179 jours : danger ; 180 : warn.
  const fin = (n) => { const d = new Date(2026, 0, 10 + n); return P.sjIso(new Date(d.getFullYear() - 1, d.getMonth(), d.getDate())); };
  assert.equal(pd({ stat: 'Actif', date_dec: fin(179), type_presc: 'GarantieParfaitAchevement' }).echeances.at(-1)[0], 'danger');
  assert.equal(pd({ stat: 'Actif', date_dec: fin(180), type_presc: 'GarantieParfaitAchevement' }).echeances.at(-1)[0], 'warn');
});

test('point : une assignation datée interrompt la prescription, une non datée non', () => {
  const evs = [{ date: '2025-03-01', type: 'Assignation' }, { date: '2025-01-15', type: 'Assignation' }, { date: '', type: 'Assignation' }];
  const p = pd({ stat: 'Actif', date: '2021-06-15', events: evs, rg: '' });
  assert.deepEqual(p.echeances.at(-1), ['', 'Prescription interrompue', 'par l’assignation du 01/03/2025 (art. 2241 C. civ.) · nouveau délai jusqu’au 01/03/2030 (art. 2231 C. civ.), tant que l’instance ne le prolonge pas (art. 2242 C. civ.).']);
  assert.ok(p.manques.includes('N° RG'));
  const q = pd({ stat: 'Actif', date: '2021-06-15', events: [{ date: '', type: 'Assignation' }] });
  assert.equal(q.echeances.at(-1)[1], 'Prescription dans 5 mois');
  assert.ok(!q.manques.includes('N° RG'));
  // Nouveau délai écoulé : à recalculer, jamais « acquise ».
  const r = pd({ stat: 'Actif', date: '2012-06-15', events: [{ date: '2016-02-01', type: 'Assignation' }] }).echeances.at(-1);
  assert.deepEqual(r.slice(0, 2), ['warn', 'Prescription interrompue, à recalculer']);
  assert.match(r[2], /^par l’assignation du 01\/02\/2016 \(art\. 2241 C\. civ\.\) ; le nouveau délai compté de cette date a pris fin le 01\/02\/2021/);
  // Délivrée après le dernier jour : la prescription était déjà acquise.
  const t = pd({ stat: 'Actif', date: '2012-06-15', events: [{ date: '2017-06-16', type: 'Assignation' }] }).echeances.at(-1);
  assert.equal(t[1], 'Prescription acquise depuis le 16/06/2017');
  assert.match(t[2], /L’assignation du 16\/06\/2017 est postérieure au dernier jour\.$/);
  // Dossier clôturé : pas de ligne de prescription.
  assert.ok(!pd({ stat: 'Cloture - gagne', date: '2021-06-15' }).echeances.some((x) => x[1].startsWith('Prescription')));
});

test('point : audiences, dossier clôturé, prochaine étape', () => {
  const cas = [ // litige, lignes d'échéances attendues (sans la prescription)
    [{ stat: 'Actif', aud: jour(7) }, [['danger', 'Audience dans 7 jours', '17/01/2026']]],
    [{ stat: 'Actif', aud: jour(8) }, [['warn', 'Audience dans 8 jours', '18/01/2026']]],
    [{ stat: 'Actif', aud: jour(31) }, [['info', 'Audience dans 31 jours', '10/02/2026']]],
    [{ stat: 'Actif', aud: jour(0) }, [['danger', 'Audience aujourd’hui', '10/01/2026']]],
    [{ stat: 'Actif', aud: jour(-3) }, [['warn', 'Audience passée (07/01/2026)', 'Indiquez son issue dans la frise ou la prochaine date dans la fiche.']]],
    [{ stat: 'Actif' }, [['', 'Aucune audience prévue', '']]],
    [{ stat: 'Cloture - gagne', aud: jour(-3) }, [['ok', 'Dossier clôturé', 'Issue favorable']]],
    [{ stat: 'Clôturé – perdu' }, [['ok', 'Dossier clôturé', 'Issue défavorable']]],
    [{ stat: 'Cloture - transactionnel' }, [['ok', 'Dossier clôturé', '']]],
    [{ stat: 'Actif', aud: jour(5), events: [{ date: jour(5), type: 'Audience' }, { date: jour(9), type: 'Expertise', desc: 'Réunion' }] },
      [['danger', 'Audience dans 5 jours', '15/01/2026'], ['info', 'Expertise dans 9 jours', '19/01/2026 · Réunion']]],
    [{ stat: 'Cloture - gagne', events: [{ date: jour(0), type: 'Audience' }, { date: jour(1), type: 'Appel' }] },
      [['ok', 'Dossier clôturé', 'Issue favorable'], ['info', 'Appel demain', '11/01/2026']]],
  ];
  for (const [l, attendu] of cas) {
    const e = pd(l).echeances.filter((x) => !x[1].startsWith('Prescription'));
    assert.deepEqual(e, attendu, JSON.stringify(l));
  }
});

test('point : activité, dernière étape et dossier en sommeil', () => {
  const cas = [ // litige, lignes d'activité attendues
    [{ stat: 'Actif', date: jour(-400), events: [{ date: jour(-91), type: 'Assignation' }] },
      [['', 'Ouvert il y a 13 mois', '06/12/2024'], ['warn', 'Dernière étape il y a 3 mois : Assignation', '11/10/2025 · Rien n’est prévu : vérifiez que la procédure avance.']]],
    [{ stat: 'Actif', aud: jour(0), events: [{ date: jour(-91), type: 'Assignation' }] },
      [['', 'Dernière étape il y a 3 mois : Assignation', '11/10/2025']]],
    [{ stat: 'Actif', events: [{ date: jour(-90), type: 'Assignation' }] },
      [['', 'Dernière étape il y a 3 mois : Assignation', '12/10/2025']]],
    [{ stat: 'Actif', events: [{ date: jour(-91), type: 'Assignation' }, { date: jour(20), type: 'Expertise' }] },
      [['', 'Dernière étape il y a 3 mois : Assignation', '11/10/2025']]],
    [{ stat: 'Cloture - gagne', events: [{ date: jour(-200), type: 'Jugement' }] },
      [['', 'Dernière étape il y a 6 mois : Jugement', '24/06/2025']]],
    [{ stat: 'Actif', events: [{ date: jour(0), type: 'Audience' }] }, [['', 'Dernière étape aujourd’hui : Audience', '10/01/2026']]],
    [{ stat: 'Actif', events: [{ date: '', type: 'Audience' }] }, [['warn', 'Aucune étape dans la frise', 'Ajoutez la mise en demeure, l’assignation…']]],
    [{ stat: 'Cloture - perdu' }, [['', 'Aucune étape dans la frise', '']]],
  ];
  for (const [l, attendu] of cas) assert.deepEqual(pd(l).activite, attendu, JSON.stringify(l));
});

test('point : la ligne de checklist', () => {
  const cas = [
    [[{ done: true }, { done: true }, { done: false }], ['', 'Checklist : 2 tâches faites sur 3', '']],
    [[{ done: true }, { done: false }, { done: false }], ['', 'Checklist : 1 tâche faite sur 3', '']],
    [[{ done: false }, { done: false }], ['', 'Checklist : 0 tâche faite sur 2', '']],
    [[{ done: true }], ['ok', 'Checklist : 1 tâche faite sur 1', '']],
  ];
  for (const [checks, ligne] of cas) assert.deepEqual(pd({ stat: 'Actif', checks }).activite.at(-1), ligne);
  assert.equal(pd({ stat: 'Actif', checks: [] }).activite.length, 1);
});

test('point : ce qui reste à compléter', () => {
  const plein = { stat: 'Actif', jur: 'TJ Lyon', rg: '24/001', risque: '1000', avocat: 'Me X', niv: 'Eleve' };
  const cas = [ // litige, manques attendus
    [plein, []],
    [{ ...plein, jur: '', rg: '', risque: '0', avocat: '', aud: jour(3) }, ['Juridiction', 'N° RG', 'Montant en jeu', 'Avocat ou conseil (niveau élevé)']],
    [{ ...plein, niv: 'Critique', avocat: '' }, ['Avocat ou conseil (niveau critique)']],
    [{ ...plein, niv: 'Modere', avocat: '' }, []],
    [{ ...plein, rg: '' }, []],
    [{ ...plein, risque: 'abc' }, ['Montant en jeu']],
    [{ ...plein, stat: 'En appel' }, ['Déclaration d’appel dans la frise']],
    [{ ...plein, stat: 'En appel', events: [{ date: jour(-3), type: 'Appel' }] }, []],
    [{ ...plein, stat: 'Cloture - gagne', jur: '', avocat: '' }, ['Décision ou transaction dans la frise']],
    [{ ...plein, stat: 'Cloture - gagne', events: [{ date: jour(-3), type: 'Transaction' }] }, []],
  ];
  for (const [l, attendu] of cas) assert.deepEqual(pd(l).manques, attendu, JSON.stringify(l));
});
