// Types and shapes of imported fields in Zezevovovo, at every door (backup, AI batch, CSV): what is
// plain is converted, anything else is refused with the record and the field named, nothing changed.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerPortes } = require('./diligences-echanges-commun');
const { egal } = require('./diligences-charger');

const AVANT = { soc: [{ ref: 'SOC-1', nom: 'Gardée', tags: [] }], ctr: [], lit: [{ ref: 'LIT-0001', obj: 'Gardé', events: [], tags: [] }], cons: [] };

test('un champ au mauvais type est refusé, la fiche et le champ nommés, rien ne change', () => {
  const cas = [ // valeur importée, message attendu après « JSON invalide : »
    [{ lit: [{ ref: 'LTG-001', obj: ['a'] }] }, 'litige n° 1 (LTG-001), champ « obj » : un texte est attendu, pas une liste ; rien n’a été importé'],
    [{ lit: [{ obj: 'A' }, { obj: 'B', aud: 12345 }] }, 'date non valide (litige n° 2, champ « aud ») : une date réelle AAAA-MM-JJ est attendue'],
    [{ soc: [{ nom: 'S', tags: { a: 1 } }] }, 'société n° 1, champ « tags » : une liste d’étiquettes est attendue, pas un objet ; rien n’a été importé'],
    [{ soc: [{ nom: 'S', tags: ['ok', { a: 1 }] }] }, 'société n° 1, champ « tags » : chaque étiquette doit être un texte, pas un objet ; rien n’a été importé'],
    [{ cons: [{ obj: 'Q', date: 5 }] }, 'date non valide (consultation n° 1, champ « date ») : une date réelle AAAA-MM-JJ est attendue'],
    [{ ctr: [{ titre: 'T', tacite: 'peut-être' }] }, 'contrat n° 1, champ « tacite » : oui ou non est attendu, pas un texte ; rien n’a été importé'],
    [{ ctr: [{ titre: 'T', val: { montant: 3 } }] }, 'contrat n° 1, champ « val » : un montant est attendu, pas un objet ; rien n’a été importé'],
    [{ lit: [{ obj: 'L', events: 'Assignation' }] }, 'litige n° 1, champ « events » : une liste est attendue, pas un texte ; rien n’a été importé'],
    [{ lit: [{ obj: 'L', events: [{ type: ['Audience'] }] }] }, 'litige n° 1, événement n° 1, champ « type » : un texte est attendu, pas une liste ; rien n’a été importé'],
    [{ lit: [{ obj: 'L', type_presc: 'Quinquennale' }] }, 'litige n° 1, champ « type_presc » : type de prescription inconnu « Quinquennale » (attendu : vide ou Civil, Commercial, Social, Pénal, PI, ViceCache, NonConformite, GarantieDecennale, GarantieBiennale, GarantieParfaitAchevement) ; rien n’a été importé'],
    [{ soc: ['Société A'] }, 'société n° 1 : une fiche (objet) est attendue, pas un texte ; rien n’a été importé'],
    [{ db: { lit: [{ obj: 'L', temps: [{ min: 'une heure' }] }] } }, 'litige n° 1, temps n° 1, champ « min » : un nombre est attendu, pas un texte ; rien n’a été importé'],
    [{ db: { soc: [], _notes: [{ text: { x: 1 } }] } }, 'note n° 1, champ « text » : un texte est attendu, pas un objet ; rien n’a été importé'],
    [{ db: { soc: [], _journal: 'rien' } }, 'sauvegarde, champ « _journal » : une liste est attendue, pas un texte ; rien n’a été importé'],
  ];
  for (const [valeur, message] of cas) {
    const { ctx, messages } = chargerPortes({ db: AVANT });
    assert.equal(ctx.sjInterne._processImportPayload(valeur, 'f.json'), false, message);
    assert.equal(ctx.sjInterne._pendingImport, null);
    egal(messages, [['JSON invalide : ' + message, 'err']], JSON.stringify(valeur));
    egal(ctx.DB, AVANT);
  }
});

test('ce qui ne fait pas de doute est converti : nombres en texte, oui/non, étiquettes, prescription', async () => {
  const { ctx } = chargerPortes({ db: AVANT, cnt: { s: 2, c: 1, l: 2, k: 1 } });
  assert.equal(ctx.sjInterne._processImportPayload({
    soc: [{ nom: 'Acme', siren: 552100554, capital: 10000, tags: 'BTP; export', stat: null }],
    ctr: [{ titre: 'Bail', tacite: 'oui', preavis: 3, tags: ['immo', 7, null] }],
    lit: [{ obj: 'Vice', type_presc: 'vice cache', risque: 12500.5, events: null,
      temps: [{ date: '2026-01-05', min: '90', desc: 'RDV' }] }],
  }), true);
  assert.equal(await ctx.sjInterne.sjConfirmerImport(), true);
  const s = ctx.DB.soc[1];
  egal([s.siren, s.capital, s.tags, s.stat], ['552100554', '10000', ['BTP', 'export'], 'Active']);
  const c = ctx.DB.ctr[0];
  egal([c.tacite, c.preavis, c.tags], [true, '3', ['immo', '7']]);
  const l = ctx.DB.lit[1];
  egal([l.type_presc, l.risque, l.events, l.temps[0].min], ['ViceCache', '12500.5', [], 90]);
  // Un statut qui porte le nom d'une propriété d'objet reste un texte.
  assert.equal(ctx.sjInterne._processImportPayload({ ctr: [{ titre: 'P', stat: '__proto__' }, { titre: 'Q', stat: 'constructor' }] }), true);
  assert.equal(await ctx.sjInterne.sjConfirmerImport(), true);
  egal(ctx.DB.ctr.slice(1).map((x) => x.stat), ['__proto__', 'constructor']);
  const sauvegarde = ctx.sjDeciderImport({ db: { lit: [{ obj: 'P', type_presc: 'penal', taux: '150', tva: '' }] } });
  egal([sauvegarde.sauvegarde.db.lit[0].type_presc, sauvegarde.sauvegarde.db.lit[0].taux, sauvegarde.sauvegarde.db.lit[0].tva], ['Pénal', 150, '']);
});

const fichier = (texte) => ({ arrayBuffer: async () => new TextEncoder().encode(texte).buffer });

test('CSV : la date de découverte et le type de prescription sont importés ; un type inconnu ne change rien', async () => {
  const { ctx } = chargerPortes({ db: AVANT }, { elements: { 'csv-result': { textContent: '', className: '', hidden: true } } });
  const zone = ctx.document.getElementById('csv-result');
  const ok = 'ref;obj;adv;jur;risque;niv;stat;date;date_dec;type_presc\n' +
    'LTG-001;Malfaçons;Bâtir SA;TJ Lyon;80000;Eleve;Actif;2025-03-01;2024-11-20;GarantieDecennale\n' +
    'LTG-002;Livraison;Négoce SARL;TC Paris;5000;Faible;Actif;2025-04-02;2025-01-10;non conformite';
  assert.equal(await ctx.handleCSV(fichier(ok)), true, zone.textContent);
  egal(ctx.DB.lit.slice(1).map((l) => [l.ref, l.date_dec, l.type_presc]),
    [['LTG-001', '2024-11-20', 'GarantieDecennale'], ['LTG-002', '2025-01-10', 'NonConformite']]);
  const avant = JSON.stringify(ctx.DB);
  const mauvais = 'Objet;Adversaire;Type de prescription\nA;B;Civil\nC;D;trentenaire';
  assert.equal(await ctx.handleCSV(fichier(mauvais)), false);
  assert.match(zone.textContent, /^Erreur : ligne 3, champ « type_presc » : type de prescription inconnu « trentenaire »/);
  assert.equal(zone.className, 'imp-res err');
  assert.equal(JSON.stringify(ctx.DB), avant);
});
