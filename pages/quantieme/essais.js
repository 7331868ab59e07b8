// pages/quantieme/essais.js — les essais intégrés de quantieme.html?test=1 : calendrier, moteur,
// écran de résultat et lien partagé, sur des copies ; rien n'est écrit dans le stockage.
// Publie (dans window.Quantieme) : lancerEssais, afficherEssais.
// Attend : calendrier.js, moteur.js, points.js, lien.js, etat.js, la table (procedureParId).
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const j = (a, m, d, h = 0, mi = 0) => new Date(a, m - 1, d, h, mi);
  const jh = (d) => Q.cle(d) + ' ' + Q.texteHeure(d);
  const hex = (o) => [...o].map((x) => x.toString(16).padStart(2, '0').toUpperCase()).join(' ');

  // Un dossier d'essai pour la carte : [id, écart en jours depuis `auj`, nature, fait].
  function dossierEssai(lignes, auj) {
    const etapes = lignes.map(([id, , nature, fait]) => ({ id, libelle: id, nature, fait: !!fait, texte: '—', pieces: [] }));
    const date = (n) => new Date(auj.getFullYear(), auj.getMonth(), auj.getDate() + n, 9);
    return {
      procedure: { id: 'essai', declencheur: 'Acte', questions: [], etapes }, reponses: {}, depart: date(-10),
      echeances: lignes.map(([, n], i) => ({ etape: etapes[i], date: date(n) })).sort((a, b) => a.date - b.date),
    };
  }
  function carte(lignes) {
    const auj = j(2026, 3, 2, 10);
    const h = Q.pointHero(dossierEssai(lignes, auj), auj);
    return h ? (h.etape ? h.etape.id : 'cas') : 'aucune';
  }

  function cas() {
    const ipayer = () => {
      const p = procedureParId('ipayer');
      if (!p) return 'absente';
      const options = { alsace: false, distanceMois: 0, reponses: {} };
      return Q.calculerEcheances(Q.copieProcedure(p), j(2026, 3, 2, 9), options)
        .map((x) => x.etape.id + ' ' + Q.cle(x.date)).join(', ');
    };
    const etatIpayer = { v: 1, procedure: 'ipayer', depart: '2026-03-02', heure: '09:00', dossier: '', distance: 0, alsace: 0,
      carnet: '', etapes: {}, supprimees: [], pieces: [] };
    const texteRiche = 'Affaire « Été » — délai d’appel ✓ 😀';
    return [
      ['Pâques 2024, 2025, 2026, 2027', () => [2024, 2025, 2026, 2027].map((a) => Q.cle(Q.dimanchePaques(a))).join(' '),
        '2024-03-31 2025-04-20 2026-04-05 2027-03-28'],
      ['2026 : 11 fériés en métropole, 13 en Alsace-Moselle', () => Q.joursFeries(2026, false).size + '/' + Q.joursFeries(2026, true).size, '11/13'],
      ['14 mai 2026 : Ascension', () => Q.joursFeries(2026, false).get('2026-05-14'), 'Ascension'],
      ['3 avril 2026 : Vendredi saint en Alsace-Moselle seulement', () => String(Q.joursFeries(2026, true).get('2026-04-03')) + '/' + Q.estFerie(j(2026, 4, 3), false),
        'Vendredi saint/false'],
      ['2008 : Ascension le 1er mai, 10 jours fériés', () => Q.joursFeries(2008, false).get('2008-05-01') + '/' + Q.joursFeries(2008, false).size, 'Ascension/10'],
      ['samedi 1er mai 2027 reporté au lundi 3', () => Q.cle(Q.reporter(j(2027, 5, 1))), '2027-05-03'],
      ['Noël 2033 reporté : 26 en métropole, 27 en Alsace-Moselle', () => Q.cle(Q.reporter(j(2033, 12, 25), false)) + ' ' + Q.cle(Q.reporter(j(2033, 12, 25), true)),
        '2033-12-26 2033-12-27'],
      ['mardi 9 juin 2026 non reporté', () => Q.cle(Q.reporter(j(2026, 6, 9))), '2026-06-09'],
      ['vendredi saint 2026 reporté au mardi en Alsace-Moselle', () => Q.cle(Q.reporter(j(2026, 4, 3), true)) + ' ' + Q.cle(Q.reporter(j(2026, 4, 3), false)),
        '2026-04-07 2026-04-03'],
      ['quantième : mois plus courts et bissextiles', () => [
        Q.ajouterDelai(j(2024, 1, 31), 1, 'mois'), Q.ajouterDelai(j(2026, 1, 31), 1, 'mois'), Q.ajouterDelai(j(2026, 3, 31), 3, 'mois'),
        Q.ajouterDelai(j(2024, 2, 29), 1, 'ans'), Q.ajouterDelai(j(2027, 6, 30), -6, 'mois')].map(Q.cle).join(' '),
      '2024-02-29 2026-02-28 2026-06-30 2025-02-28 2026-12-30'],
      ['jours ouvrés et ouvrables autour du 14 juillet 2026', () => [Q.ajouterDelai(j(2026, 7, 10), 5, 'joursOuvres'),
        Q.ajouterDelai(j(2026, 7, 10), 5, 'joursOuvrables'), Q.ajouterDelai(j(2026, 7, 13), 1, 'joursOuvres')].map(Q.cle).join(' '),
      '2026-07-20 2026-07-17 2026-07-15'],
      ['48 heures du samedi 20 juin 2026 à 14 h', () => jh(Q.ajouterDelai(j(2026, 6, 20, 14), 48, 'heures')), '2026-06-22 14 h 00'],
      ['textes de date', () => [Q.texteDate(j(2026, 11, 2)), Q.texteDate(j(2026, 3, 2)), Q.dateCourte(j(2027, 2, 2))].join(' | '),
        'lun. 02 nov. 2026 | lun. 02 mars 2026 | 2 févr. 2027'],
      ['ipayer au 2 mars 2026 : opposition puis force exécutoire', ipayer, 'opp 2026-04-02, exe 2026-05-04'],
      ['carte : la limite la plus proche avant une estimation', () => carte([['l40', 40, 'imperatif'], ['l5', 5, 'imperatif'], ['e2', 2, 'indicatif']]), 'l5'],
      ['carte : une limite dépassée passe devant', () => carte([['l40', 40, 'imperatif'], ['l5', 5, 'imperatif'], ['r3', -3, 'imperatif']]), 'r3'],
      ['carte : une estimation passée n’alarme pas', () => carte([['e3', -3, 'indicatif'], ['l8', 8, 'imperatif']]), 'l8'],
      ['carte : une limite faite laisse l’estimation', () => carte([['f3', -3, 'imperatif', true], ['e9', 9, 'indicatif']]), 'e9'],
      ['carte : tout est à jour', () => carte([['f3', -3, 'imperatif', true]]), 'aucune'],
      ['étiquettes : impératif et indicatif', () => Q.natureTexte({ etape: {}, libelle: 'x', nature: 'imperatif' }) + ' / ' +
        Q.natureTexte({ etape: {}, libelle: 'x', nature: 'indicatif' }), 'Date limite / Date estimée'],
      ['tournures de délai', () => [0, 1, 12, -1, -3].map(Q.phraseDelai).join(' | '),
        "aujourd'hui | demain | dans 12 jours | en retard de 1 jour | en retard de 3 jours"],
      ['intervalles', () => [Q.libelleIntervalle(j(2026, 3, 31), j(2026, 3, 31)), Q.libelleIntervalle(j(2026, 3, 31), j(2026, 3, 21)),
        Q.libelleIntervalle(j(2026, 3, 31), j(2026, 6, 30)), Q.libelleIntervalle(j(2026, 3, 31), j(2027, 3, 31)),
        Q.libelleIntervalle(j(2026, 6, 20, 14), j(2026, 6, 22, 14), true), Q.libelleIntervalle(j(2026, 3, 1), j(2026, 3, 11))].join(' | '),
      'immédiat | − 10 j | + 3 mois | + 1 an | + 48 h | + 10 jours'],
      ['lien : « abc » compressé', () => hex(Q.compresser('abc')) + ' ' + Q.octetsVersBase64(Q.compresser('abc')), '30 98 8C 60 MJiMYA'],
      ['lien : « aaaa » et le cas KwKwK', () => hex(Q.compresser('aaaa')) + ' ' + Q.decompresser(Q.compresser('aaaa')), '30 C0 0C 20 aaaa'],
      ['lien : texte vide', () => Q.compresser('').length + '|' + Q.decompresser(new Uint8Array(0)) + '|', '0||'],
      ['lien : accents, ✓ et emoji par les deux formes', () => String(Q.decompresser(Q.compresser(texteRiche)) === texteRiche &&
        Q.base64VersTexte(Q.texteVersBase64(texteRiche)) === texteRiche), 'true'],
      ['lien : dossier frais d’ipayer en « #z= »', () => Q.lienDeEtat(etatIpayer, '').slice(0, 40), '#z=PYiOwiHQxFgiOByN5jMpkOpyMsDERpOBhPJlO'],
      ['lien : 4096 caractères acceptés, 4097 refusés', () => (Q.refusLongueur('x'.repeat(4096)) === '') + ' ' + Q.refusLongueur('x'.repeat(4097)),
        'true Dossier trop volumineux pour un lien (4 ko) — enregistrez plutôt un fichier.'],
      ['lien : fragment abîmé ignoré', () => String(Q.etatDuHash('#z=AAAA')), 'null'],
    ];
  }

  function lancerEssais() {
    const points = Q.lesPoints;
    const resultats = cas().map(([nom, f, attendu]) => {
      let obtenu;
      try { obtenu = String(f()); } catch (e) { obtenu = 'erreur : ' + (e && e.message); }
      return { nom, ok: obtenu === attendu, obtenu, attendu };
    });
    Q.lesPoints = points;
    return resultats;
  }

  function afficherEssais(resultats, zone) {
    const echecs = resultats.filter((r) => !r.ok);
    const titre = echecs.length ? echecs.length + ' test' + (echecs.length > 1 ? 's' : '') + ' en échec'
      : resultats.length + ' tests passés';
    zone.innerHTML = html`<h2>${titre}</h2><ul>${resultats.map((r) => html`<li class="${r.ok ? html`essai-ok` : html`essai-echec`}">${
      r.ok ? html`✓` : html`✗`} ${r.nom}${r.ok ? '' : html` — obtenu <b>${r.obtenu}</b>, attendu <b>${r.attendu}</b>`}</li>`)}</ul>`;
    zone.hidden = false;
    if (echecs.length) console.error('Dodevozez — tests en échec : ' + JSON.stringify(echecs));
    else console.log('Dodevozez — ' + resultats.length + ' tests passés.');
  }

  Object.assign(Q, { lancerEssais, afficherEssais });
})(typeof window !== 'undefined' ? window : globalThis);
