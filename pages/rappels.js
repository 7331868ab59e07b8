// rappels.js — les rappels quotidiens de la suite (édition web seulement) : une notification du
// système au plus par jour, pour les échéances de Dodevozez et les audiences et fins de contrat de
// Zezevovovo. Dans l'édition de bureau (window.ordalisNatif présent), il ne fait rien.
// Publie : window.OrdalisRappels { jourLocal, ecartJours, estChiffre, collecter, texteNotification, verifier }.
// Attend : donnees.js (localStorage). Chargé en defer. Clés lues : ordalis_rappels, ordalis_rappel_jour,
// quantieme_echeances, sj-profiles, sjp-<id>-data.
(function (global) {
  'use strict';
  const DELAI_PREMIER = 2500;
  const PERIODE = 30 * 60 * 1000;

  function deux(n) { return String(n).padStart(2, '0'); }
  function jourLocal(d) { return d.getFullYear() + '-' + deux(d.getMonth() + 1) + '-' + deux(d.getDate()); }

  // Jours entre deux minuits locaux ; NaN pour une date mal écrite.
  function ecartJours(texte, aujourdhui) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(texte || ''));
    if (!m) return NaN;
    const jour = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    if (jour.getMonth() !== Number(m[2]) - 1) return NaN;
    const base = new Date(aujourdhui.getFullYear(), aujourdhui.getMonth(), aujourdhui.getDate());
    return Math.round((jour - base) / 86400000);
  }

  // Une base protégée est une enveloppe chiffrée ({enc, iv, ct}) : elle est sautée sans être lue.
  function estChiffre(v) {
    return !!v && typeof v === 'object' && !Array.isArray(v) && !!v.enc && !!v.ct;
  }

  function lireJSON(lire, cle) {
    try { const brut = lire(cle); return brut == null ? null : JSON.parse(brut); }
    catch (e) { return null; }
  }

  const CLOS = /^cl[oô]tur/i;

  // Pur : `lire(cle)` donne le texte stocké (ou null), `aujourdhui` une Date.
  // Options : retard (jours en arrière pour Dodevozez, 30), avance (7), indicatifs (false).
  // Rend des éléments { genre, date, ecart, titre, detail, lien } triés par date.
  function collecter(lire, aujourdhui, options) {
    const o = Object.assign({ retard: 30, avance: 7, indicatifs: false }, options);
    const elements = [];
    const synthese = lireJSON(lire, 'quantieme_echeances');
    const lignes = synthese && Array.isArray(synthese.echeances) ? synthese.echeances : [];
    for (const l of lignes) {
      if (!l || typeof l !== 'object') continue;
      if (l.nature === 'indicatif' && !o.indicatifs) continue;
      const ecart = ecartJours(l.date, aujourdhui);
      if (!(ecart >= -o.retard && ecart <= o.avance)) continue;
      elements.push({
        genre: 'echeance', date: l.date, ecart, estimation: l.nature === 'indicatif',
        titre: String(l.libelle || 'Échéance'),
        detail: [l.dossier, l.procedure].filter(Boolean).map(String).join(' — '),
        lien: 'quantieme.html?agenda=1',
      });
    }
    const profils = lireJSON(lire, 'sj-profiles');
    for (const p of Array.isArray(profils) ? profils : []) {
      if (!p || typeof p.id !== 'string') continue;
      const base = lireJSON(lire, 'sjp-' + p.id + '-data');
      if (!base || typeof base !== 'object' || estChiffre(base)) continue;
      const pf = encodeURIComponent(p.id);
      const dansFenetre = d => { const e = ecartJours(d, aujourdhui); return e >= 0 && e <= o.avance ? e : null; };
      for (const lit of Array.isArray(base.lit) ? base.lit : []) {
        if (!lit || CLOS.test(String(lit.stat || ''))) continue;
        const lien = 'diligences.html#pf=' + pf + '&lit=' + encodeURIComponent(String(lit.ref || ''));
        const dates = new Set();
        if (lit.aud) dates.add(String(lit.aud));
        for (const ev of Array.isArray(lit.events) ? lit.events : []) {
          if (ev && ev.type === 'Audience' && ev.date) dates.add(String(ev.date));
        }
        for (const d of dates) {
          const ecart = dansFenetre(d);
          if (ecart === null) continue;
          elements.push({ genre: 'audience', date: d, ecart, titre: 'Audience : ' + String(lit.obj || lit.ref || 'litige'),
            detail: [lit.ref, lit.jur, p.name].filter(Boolean).map(String).join(' — '), lien });
        }
      }
      for (const ctr of Array.isArray(base.ctr) ? base.ctr : []) {
        if (!ctr || !ctr.fin) continue;
        const stat = String(ctr.stat || '');
        if (stat !== '' && stat !== 'En cours') continue;
        const ecart = dansFenetre(ctr.fin);
        if (ecart === null) continue;
        elements.push({ genre: 'contrat', date: String(ctr.fin), ecart,
          titre: 'Fin du contrat : ' + String(ctr.titre || ctr.ref || 'contrat'),
          detail: [ctr.ref, p.name].filter(Boolean).map(String).join(' — '),
          lien: 'diligences.html#pf=' + pf + '&ctr=' + encodeURIComponent(String(ctr.ref || '')) });
      }
    }
    elements.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
    return elements;
  }

  function quand(ecart) {
    if (ecart < -1) return 'En retard de ' + (-ecart) + ' j';
    if (ecart === -1) return 'Hier';
    if (ecart === 0) return 'Aujourd’hui';
    if (ecart === 1) return 'Demain';
    return 'Dans ' + ecart + ' j';
  }

  // Le corps de la notification : quatre lignes au plus, puis le nombre des autres.
  function texteNotification(elements) {
    const lignes = elements.slice(0, 4).map(e => quand(e.ecart) + ' : ' + e.titre);
    if (elements.length > 4) lignes.push('… et ' + (elements.length - 4) + ' autre' + (elements.length > 5 ? 's' : ''));
    return { titre: 'Ordalis — ' + elements.length + ' rappel' + (elements.length > 1 ? 's' : '') + ' pour les jours à venir', corps: lignes.join('\n') };
  }

  function lireStockage(cle) {
    try { return global.localStorage.getItem(cle); } catch (e) { return null; }
  }

  // Une vérification : rend true quand une notification a été montrée.
  function verifier(maintenant) {
    if (global.ordalisNatif) return false;
    if (lireStockage('ordalis_rappels') !== '1') return false;
    const N = global.Notification;
    if (typeof N !== 'function' || N.permission !== 'granted') return false;
    const aujourdhui = maintenant || new Date();
    const jour = jourLocal(aujourdhui);
    if (lireStockage('ordalis_rappel_jour') === jour) return false;
    const elements = collecter(lireStockage, aujourdhui);
    if (!elements.length) return false;
    const t = texteNotification(elements);
    try {
      const n = new N(t.titre, { body: t.corps, tag: 'ordalis-rappels', icon: 'icons/icon-192.png' });
      n.onclick = () => { try { global.focus(); } catch (e) { /* rien */ } };
    } catch (e) {
      console.warn('[Ordalis] rappel impossible :', e.message);
      return false;
    }
    try { global.localStorage.setItem('ordalis_rappel_jour', jour); } catch (e) { /* marqueur : ignoré */ }
    return true;
  }

  global.OrdalisRappels = { jourLocal, ecartJours, estChiffre, collecter, texteNotification, verifier };
  if (global.ordalisNatif || !global.document) return;
  setTimeout(() => verifier(), DELAI_PREMIER);
  setInterval(() => verifier(), PERIODE);
})(typeof window !== 'undefined' ? window : globalThis);
